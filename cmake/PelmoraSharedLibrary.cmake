# pelmora_shared_library(<target> <file name> <Windows name>
#                        SOURCES <entry sources...> ARCHIVES <static libraries...>)
#
# A shared library of this project with exactly the 34 exported functions
# of src/api/ExportNames.inc and nothing else: the product (libpelmora.so.1,
# Pelmora.dll) and the simulated library (libpelmora-sim.so.1,
# PelmoraSim.dll) are made the same way from the same archives, and differ
# only in the platform their entry point loads them with.
#   <file name>     the library's name on Linux (libNAME.so.1)
#   <Windows name>  the DLL's name without .dll
#   SOURCES         the loader entry point and the library's platform
#   ARCHIVES        static libraries whose every object goes in (the core
#                   first); their own link requirements are linked too
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/ExportNames.cmake)

function(pelmora_shared_library target file_name windows_name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SOURCES;ARCHIVES")
  set(export_list ${PROJECT_SOURCE_DIR}/src/api/ExportNames.inc)
  pelmora_export_names(export_names ${export_list})
  list(GET arg_ARCHIVES 0 core)

  # The archives' objects themselves, as a whole archive would give them:
  # one archive may name another in its link interface, and CMake links an
  # archive either whole or not.
  set(objects "")
  foreach(archive ${arg_ARCHIVES})
    list(APPEND objects $<TARGET_OBJECTS:${archive}>)
  endforeach()
  add_library(${target} SHARED ${arg_SOURCES} ${objects})
  add_dependencies(${target} pelmora_header_check ${arg_ARCHIVES})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PRIVATE pelmora_internal)
  if(WIN32)
    target_link_libraries(${target} PRIVATE ws2_32 iphlpapi)
  endif()
  target_compile_options(${target} PRIVATE ${PELMORA_WARNINGS})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(WIN32)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${windows_name}.def)
    pelmora_write_def(${def} ${windows_name}.dll ${export_names})
    target_sources(${target} PRIVATE ${def})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${windows_name} LINK_DEPENDS ${def})
    # The C++ runtime and libgcc go into the DLL, so that it needs only the
    # system's own DLLs.  The .def names every export undecorated; on
    # 32-bit Windows the linker binds each name to its stdcall symbol
    # (Name@N), and --kill-at keeps any @N suffix out of the export table.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
      # Programs link against Name@N: replace the linker's import library
      # by one that maps the decorated symbols to the undecorated exports.
      # Its .def (Name@N at each ordinal) is the one other toolchains make
      # their import library from.
      set(import_def ${CMAKE_CURRENT_BINARY_DIR}/${windows_name}-import.def)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
                -DARCHIVE=$<TARGET_FILE:${core}> -DNAMES=${export_list}
                -DDLL_NAME=$<TARGET_FILE_NAME:${target}> -DDEF=${import_def}
                -DIMPLIB=$<TARGET_LINKER_FILE:${target}> -P ${PROJECT_SOURCE_DIR}/cmake/StdcallImportLibrary.cmake
        VERBATIM)
    else()
      set(import_def ${def})
    endif()
    # The .def shipped beside the DLL and its import library.
    set_property(TARGET ${target} PROPERTY PELMORA_IMPORT_DEF ${import_def})
    # The import library for Microsoft's linker (and lld-link), NAME.lib,
    # made from that .def by LLVM's dlltool.  On x86 every decorated symbol
    # (_Name@N) imports the undecorated export (-k); x64 has no decoration.
    find_program(PELMORA_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(dlltool_machine -m i386 -k)
    else()
      set(dlltool_machine -m i386:x86-64)
    endif()
    set(msvc_import_library ${PROJECT_BINARY_DIR}/${windows_name}.lib)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${PELMORA_LLVM_DLLTOOL} ${dlltool_machine} -d ${import_def} -D $<TARGET_FILE_NAME:${target}>
              -l ${msvc_import_library}
      BYPRODUCTS ${msvc_import_library}
      VERBATIM)
    set_property(TARGET ${target} PROPERTY PELMORA_MSVC_IMPORT_LIBRARY ${msvc_import_library})
  else()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name} SOVERSION ${PROJECT_VERSION_MAJOR})
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${file_name}-exports.map)
    pelmora_write_version_script(${version_script} ${export_names})
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
    # Every symbol resolved at link time.  A sanitizer's runtime (clang's
    # is linked into the program only) leaves its own symbols to the program.
    if(NOT PELMORA_SANITIZER)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${version_script})
  endif()
endfunction()
