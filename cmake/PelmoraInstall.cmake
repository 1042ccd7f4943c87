# What `cmake --install` puts where (GNUInstallDirs), in the components the
# packages are made of:
#   runtime      the shared library (libpelmora.so.1 and the file it names;
#                Pelmora.dll on Windows)
#   development  pelmora.h, the unversioned link (the import library and the
#                .def on Windows), the CMake package, pelmora.pc, the docs
#                and the examples
#   tools        the pelmora tool and the simulated unit pelmora-ionet-unit
# The internal targets (pelmora_core, pelmora_internal, pelmora_sim) are
# never installed: the tools link them statically.
include(CMakePackageConfigHelpers)

set(PELMORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pelmora)
set(PELMORA_PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/pelmora.h)

install(TARGETS pelmora EXPORT PelmoraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PELMORA_PUBLIC_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(WIN32)
  install(FILES $<TARGET_PROPERTY:pelmora,PELMORA_IMPORT_DEF> DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RENAME Pelmora.def COMPONENT development)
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
get_target_property(PELMORA_LINK_NAME pelmora OUTPUT_NAME)
if(NOT PELMORA_LINK_NAME)
  set(PELMORA_LINK_NAME pelmora)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/pelmora.pc.in ${PROJECT_BINARY_DIR}/pelmora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelmora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

if(PELMORA_BUILD_TOOLS AND TARGET pelmora_tool)
  install(TARGETS pelmora_tool pelmora_ionet_unit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

# The Windows zip (see PelmoraPackages.cmake) has a folder per build, x86/
# or x64/, with the DLL, its import library and the .def, and beside them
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
  install(FILES ${PELMORA_PUBLIC_HEADER} DESTINATION include COMPONENT windows_zip_common EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT windows_zip_common EXCLUDE_FROM_ALL)
endif()
