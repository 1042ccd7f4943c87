# Packages made with CPack from the install components of PelmoraInstall.cmake.
#
# Linux: five Debian packages, `cpack --config build/CPackConfig.cmake`:
#   libpelmora1     runtime: the shared library, with its shlibs entry and
#                   the ldconfig trigger
#   libpelmora-sim1 simulated: the simulated library, with its shlibs entry
#                   and the ldconfig trigger
#   libpelmora-dev  development: pelmora.h and pelmora.hpp; depends on
#                   libpelmora1 and libpelmora-sim1 of the same version
#   pelmora-tools   tools; they link the library statically, so they need
#                   only the C and C++ runtimes
#   python3-pelmora the Python package for Debian's Python, byte-compiled
#                   when installed; depends on libpelmora1 of the same
#                   version, which it loads, and recommends libpelmora-sim1
#   pelmora-udev    access for ordinary users on Linux: the udev rule that
#                   opens the family's PCI BAR files to the group pelmora
#                   (made by its postinst) and the lock directory; kept out
#                   of libpelmora1 as it does not change with the SONAME,
#                   which recommends it
# Windows (the mingw-w64 cross builds): one zip with x86/ and x64/.  The
# 32-bit build makes it, from its own build and the 64-bit build directory
# named in PELMORA_WINDOWS_ZIP_BUILD_DIRS.
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR Pelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(PELMORA_PACKAGE_CONTACT "Pelmora maintainers <maintainers@pelmora.invalid>" CACHE STRING
    "Maintainer field of the packages")
set(CPACK_PACKAGE_CONTACT "${PELMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(PELMORA_WINDOWS_ZIP_BUILD_DIRS "" CACHE STRING
      "Other Windows build directories (the 64-bit one) whose DLL folder goes into this build's zip")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pelmora-${PROJECT_VERSION}-windows)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      ${PROJECT_BINARY_DIR} pelmora windows_zip_arch /
      ${PROJECT_BINARY_DIR} pelmora windows_zip_common /)
  foreach(dir IN LISTS PELMORA_WINDOWS_ZIP_BUILD_DIRS)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${dir} pelmora windows_zip_arch /)
  endforeach()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  # A package's summary is the first line of its component's description;
  # CPack would put a project-wide summary before it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

  # Every package carries /usr/share/doc/<package>/copyright (DEP-5) and its
  # changelog, as Debian policy asks of each binary package (changelog.gz:
  # the packages are native, made from this tree, with no Debian revision).
  set(PELMORA_DEB_CHANGELOG_DIR ${PROJECT_BINARY_DIR}/packaging)
  # The changelog's date is the build's (SOURCE_DATE_EPOCH when set).
  string(TIMESTAMP PELMORA_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

  # pelmora_deb_package(COMPONENT NAME SECTION DESCRIPTION [DEPENDS_ON component...]
  #                     [ARCHITECTURE a] [CONTROL_EXTRA file...])
  # One Debian package made of one install component; a new package is one
  # more call here and its component in the install rules.
  function(pelmora_deb_package component name section description)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "ARCHITECTURE" "DEPENDS_ON;CONTROL_EXTRA")
    string(TOUPPER ${component} c)
    set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${name} PARENT_SCOPE)
    set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_COMPONENT_${c}_DESCRIPTION "${description}" PARENT_SCOPE)
    if(arg_DEPENDS_ON)
      set(CPACK_COMPONENT_${c}_DEPENDS ${arg_DEPENDS_ON} PARENT_SCOPE)
    endif()
    if(arg_ARCHITECTURE)
      set(CPACK_DEBIAN_${c}_PACKAGE_ARCHITECTURE ${arg_ARCHITECTURE} PARENT_SCOPE)
    endif()
    if(arg_CONTROL_EXTRA)
      set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA ${arg_CONTROL_EXTRA} PARENT_SCOPE)
      set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_STRICT_PERMISSION ON PARENT_SCOPE)
    endif()
    set(changelog_dir ${PELMORA_DEB_CHANGELOG_DIR}/${name})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${changelog_dir}/changelog @ONLY)
    execute_process(COMMAND gzip -9nc ${changelog_dir}/changelog OUTPUT_FILE ${changelog_dir}/changelog.gz
                    RESULT_VARIABLE gzip_failed)
    if(gzip_failed)
      message(FATAL_ERROR "gzip could not compress ${changelog_dir}/changelog")
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${changelog_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component} EXCLUDE_FROM_ALL)
    set_property(GLOBAL APPEND PROPERTY PELMORA_DEB_COMPONENTS ${component})
  endfunction()

  set(runtime libpelmora${PROJECT_VERSION_MAJOR})
  set(simulated libpelmora-sim${PROJECT_VERSION_MAJOR})
  pelmora_deb_package(runtime ${runtime} libs
    "driver library for Pelmora analog-input boards
The shared library libpelmora.so.1: I/O-port boards and PCI cards through
the kernel driver, and IoNet network units by UDP."
    CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS pelmora-udev)
  pelmora_deb_package(simulated ${simulated} libs
    "simulated Pelmora board library, for developing without hardware
The shared library libpelmora-sim.so.1: the functions of libpelmora.so.1 on a
simulated bench of boards and network units described in a TOML file
(PELMORA_BENCH), with moving signals and scheduled faults."
    CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  pelmora_deb_package(development libpelmora-dev libdevel
    "driver library for Pelmora analog-input boards - development files
The headers pelmora.h (C), pelmora_info.h (what its numbers mean) and
pelmora.hpp (C++), the CMake package Pelmora,
pelmora.pc and pelmora-sim.pc for pkg-config, the documentation and the
examples."
    DEPENDS_ON runtime simulated)
  pelmora_deb_package(tools pelmora-tools utils
    "bring-up and diagnostics tools for Pelmora analog-input boards
The pelmora tool, whose commands demo, read, info, ping, unit, bench,
doctor, list, log and station attach and read boards, log their channels,
probe network units, serve simulated units, check bench files, gather what
a problem report needs, list the cards a scan finds and log whole stations
into SQLite, CSV, JSON Lines or MQTT; and pelmora-ionet-unit, a simulated
IoNet network unit on a loopback address.")
  # The simulated library is what the package's first script (and every
  # Library(simulated=True)) loads.
  pelmora_deb_package(python python3-pelmora python
    "Python access to the Pelmora board library
The package pelmora: a ctypes layer over libpelmora.so.1 with boards as
objects, faults as exceptions and one lock per board slot."
    DEPENDS_ON runtime ARCHITECTURE all
    CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/python3-pelmora/postinst
                  ${PROJECT_SOURCE_DIR}/packaging/debian/python3-pelmora/prerm)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "${simulated} (= ${PROJECT_VERSION})")
  pelmora_deb_package(udev pelmora-udev admin
    "access to Pelmora PCI cards for the group pelmora
A udev rule that lets the members of the system group pelmora read and
write the I/O BAR files of the family's PCI cards, and the lock directory
/run/lock/pelmora where programs hold their port ranges."
    ARCHITECTURE all
    CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/pelmora-udev/postinst)
  set(CPACK_DEBIAN_UDEV_PACKAGE_DEPENDS "adduser, udev")
  get_property(CPACK_COMPONENTS_ALL GLOBAL PROPERTY PELMORA_DEB_COMPONENTS)
endif()

include(CPack)
