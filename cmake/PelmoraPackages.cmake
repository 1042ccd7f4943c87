# Packages made with CPack from the install components of PelmoraInstall.cmake.
#
# Linux: five Debian packages, `cpack --config build/CPackConfig.cmake`:
#   libpelmora1     runtime: the shared library, with its shlibs entry and
#                   the ldconfig trigger
#   libpelmora-sim1 simulated: the simulated library, with its shlibs entry
#                   and the ldconfig trigger
#   libpelmora-dev  development; depends on libpelmora1 and libpelmora-sim1
#                   of the same version
#   pelmora-tools   tools; they link the library statically, so they need
#                   only the C and C++ runtimes
#   python3-pelmora the Python package for Debian's Python, byte-compiled
#                   when installed; depends on libpelmora1 of the same
#                   version, which it loads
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
  set(CPACK_COMPONENTS_ALL runtime simulated development tools python udev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime simulated)
  # A package's summary is the first line of its component's description;
  # CPack would put a project-wide summary before it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libpelmora${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS pelmora-udev)
  string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "driver library for Pelmora analog-input boards\n"
    "The shared library libpelmora.so.1: I/O-port boards and PCI cards through\n"
    "the kernel driver, and IoNet network units by UDP.")
  set(CPACK_DEBIAN_SIMULATED_PACKAGE_NAME libpelmora-sim${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_SIMULATED_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_SIMULATED_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
  string(CONCAT CPACK_COMPONENT_SIMULATED_DESCRIPTION
    "simulated Pelmora board library, for developing without hardware
"
    "The shared library libpelmora-sim.so.1: the functions of libpelmora.so.1 on a
"
    "simulated bench of boards and network units described in a TOML file
"
    "(PELMORA_BENCH), with moving signals and scheduled faults.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libpelmora-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "driver library for Pelmora analog-input boards - development files\n"
    "The headers pelmora.h and pelmora_info.h, the CMake package Pelmora,\n"
    "pelmora.pc for pkg-config, the documentation and the examples.")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME pelmora-tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
    "bring-up and diagnostics tools for Pelmora analog-input boards\n"
    "The pelmora tool (demo, read, info, ping, unit) and pelmora-ionet-unit,\n"
    "a simulated IoNet network unit on a loopback address.")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-pelmora)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
  set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/packaging/debian/python3-pelmora/postinst
      ${PROJECT_SOURCE_DIR}/packaging/debian/python3-pelmora/prerm)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python access to the Pelmora board library\n"
    "The package pelmora: a ctypes layer over libpelmora.so.1 with boards as\n"
    "objects, faults as exceptions and one lock per board slot.")
  set(CPACK_DEBIAN_UDEV_PACKAGE_NAME pelmora-udev)
  set(CPACK_DEBIAN_UDEV_PACKAGE_SECTION admin)
  set(CPACK_DEBIAN_UDEV_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_UDEV_PACKAGE_DEPENDS "adduser, udev")
  set(CPACK_DEBIAN_UDEV_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/pelmora-udev/postinst)
  set(CPACK_DEBIAN_UDEV_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(CONCAT CPACK_COMPONENT_UDEV_DESCRIPTION
    "access to Pelmora PCI cards for the group pelmora\n"
    "A udev rule that lets the members of the system group pelmora read and\n"
    "write the I/O BAR files of the family's PCI cards, and the lock directory\n"
    "/run/lock/pelmora where programs hold their port ranges.")
endif()

include(CPack)
