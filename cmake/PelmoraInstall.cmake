# What `cmake --install` puts where (GNUInstallDirs), in the components the
# packages are made of:
#   runtime      the shared library (libpelmora.so.1 and the file it names;
#                Pelmora.dll on Windows)
#   simulated    the simulated library (libpelmora-sim.so.1 and the file it
#                names; PelmoraSim.dll on Windows)
#   development  pelmora.h, pelmora.hpp and pelmora_info.h, the unversioned links (the import libraries and
#                the .def files on Windows), the CMake package, pelmora.pc
#                and pelmora-sim.pc, the docs and the examples
#   tools        the pelmora tool and the simulated unit pelmora-ionet-unit
# The internal targets (pelmora_core, pelmora_internal, pelmora_sim) are
# never installed: the tools link them statically.
include(CMakePackageConfigHelpers)

set(PELMORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pelmora)
# The C interface and the header-only C++ interface over it.
set(PELMORA_PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/pelmora.h ${PROJECT_SOURCE_DIR}/include/pelmora.hpp)
# What the numbers of pelmora.h mean; header-only, nothing exported for it.
set(PELMORA_INFO_HEADER ${PROJECT_SOURCE_DIR}/include/pelmora_info.h)

install(TARGETS pelmora EXPORT PelmoraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PELMORA_PUBLIC_HEADER} ${PELMORA_INFO_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(WIN32)
  install(FILES $<TARGET_PROPERTY:pelmora,PELMORA_IMPORT_DEF> DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RENAME Pelmora.def COMPONENT development)
endif()
# The simulated library beside it: Pelmora::pelmora-sim.
if(TARGET pelmora_sim_library)
  install(TARGETS pelmora_sim_library EXPORT PelmoraTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simulated
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT simulated NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  if(WIN32)
    install(FILES $<TARGET_PROPERTY:pelmora_sim_library,PELMORA_IMPORT_DEF> DESTINATION ${CMAKE_INSTALL_LIBDIR}
            RENAME PelmoraSim.def COMPONENT development)
  endif()
endif()

# The CMake package: Pelmora::pelmora, compatible within a major version.
install(EXPORT PelmoraTargets NAMESPACE Pelmora:: DESTINATION ${PELMORA_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PelmoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PelmoraConfig.cmake INSTALL_DESTINATION ${PELMORA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelmoraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelmoraConfig.cmake ${PROJECT_BINARY_DIR}/PelmoraConfigVersion.cmake
        DESTINATION ${PELMORA_CMAKE_DIR} COMPONENT development)

# pelmora.pc, with the prefix relative to the .pc file's own directory.
function(pelmora_pc_dir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  file(RELATIVE_PATH PELMORA_PC_PREFIX_FROM_PCFILEDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH PELMORA_PC_PREFIX_FROM_PCFILEDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
endif()
string(REGEX REPLACE "/$" "" PELMORA_PC_PREFIX_FROM_PCFILEDIR "${PELMORA_PC_PREFIX_FROM_PCFILEDIR}")
pelmora_pc_dir(PELMORA_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
pelmora_pc_dir(PELMORA_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
# One .pc per library: pelmora, and pelmora-sim for the simulated library.
function(pelmora_write_pc target name description)
  get_target_property(PELMORA_LINK_NAME ${target} OUTPUT_NAME)
  set(PELMORA_PC_NAME ${name})
  set(PELMORA_PC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pelmora.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endfunction()
pelmora_write_pc(pelmora pelmora "${PROJECT_DESCRIPTION}")
if(TARGET pelmora_sim_library)
  pelmora_write_pc(pelmora_sim_library pelmora-sim
                   "The simulated Pelmora library: the same functions, on a simulated bench of boards")
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

if(PELMORA_BUILD_TOOLS AND TARGET pelmora_tool)
  install(TARGETS pelmora_tool pelmora_ionet_unit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

# The Python package, for the Debian package python3-pelmora only: Debian's
# Python finds it under /usr/lib/python3/dist-packages, a path that means
# nothing under another prefix (a user installs it with pip instead, see
# docs/python.md).  Installed only when asked for by component.
if(NOT WIN32)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/pelmora DESTINATION lib/python3/dist-packages
          COMPONENT python EXCLUDE_FROM_ALL PATTERN __pycache__ EXCLUDE)
endif()

# pelmora-udev only: the udev rule and the tmpfiles.d entry, in the places
# under /usr where udev and systemd-tmpfiles look for a package's files
# (/usr/lib/udev/rules.d is /lib/udev/rules.d on a merged-/usr system).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/udev/60-pelmora.rules DESTINATION lib/udev/rules.d
          COMPONENT udev EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/udev/pelmora-tmpfiles.conf DESTINATION lib/tmpfiles.d
          RENAME pelmora.conf COMPONENT udev EXCLUDE_FROM_ALL)
endif()

# The Windows zip (see PelmoraPackages.cmake) has a folder per build, x86/
# or x64/, with the DLL, its import libraries (MinGW's .dll.a, Microsoft's
# .lib) and the .def, and beside them
# the header and the docs.  Installed only when asked for by component.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(PELMORA_ZIP_ARCH x86)
  else()
    set(PELMORA_ZIP_ARCH x64)
  endif()
  install(TARGETS pelmora
          RUNTIME DESTINATION ${PELMORA_ZIP_ARCH} COMPONENT windows_zip_arch EXCLUDE_FROM_ALL
          ARCHIVE DESTINATION ${PELMORA_ZIP_ARCH} COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
  install(FILES $<TARGET_PROPERTY:pelmora,PELMORA_IMPORT_DEF> DESTINATION ${PELMORA_ZIP_ARCH}
          RENAME Pelmora.def COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
  install(FILES $<TARGET_PROPERTY:pelmora,PELMORA_MSVC_IMPORT_LIBRARY> DESTINATION ${PELMORA_ZIP_ARCH}
          COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
  if(TARGET pelmora_sim_library)
    install(TARGETS pelmora_sim_library
            RUNTIME DESTINATION ${PELMORA_ZIP_ARCH} COMPONENT windows_zip_arch EXCLUDE_FROM_ALL
            ARCHIVE DESTINATION ${PELMORA_ZIP_ARCH} COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
    install(FILES $<TARGET_PROPERTY:pelmora_sim_library,PELMORA_IMPORT_DEF> DESTINATION ${PELMORA_ZIP_ARCH}
            RENAME PelmoraSim.def COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
    install(FILES $<TARGET_PROPERTY:pelmora_sim_library,PELMORA_MSVC_IMPORT_LIBRARY> DESTINATION ${PELMORA_ZIP_ARCH}
            COMPONENT windows_zip_arch EXCLUDE_FROM_ALL)
  endif()
  install(FILES ${PELMORA_PUBLIC_HEADER} DESTINATION include COMPONENT windows_zip_common EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT windows_zip_common EXCLUDE_FROM_ALL)
endif()
