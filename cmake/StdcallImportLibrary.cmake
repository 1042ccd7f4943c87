# Makes the import library of the 32-bit Pelmora.dll.
#
# The DLL exports undecorated names, but a 32-bit program compiled with
# pelmora.h refers to each stdcall function by its decorated symbol
# (_Name@N, N the bytes of its arguments).  The import library the linker
# writes from the .def knows only the undecorated symbols; this one maps
# every decorated symbol to the undecorated export of the same ordinal.
#
#   cmake -DNM=... -DDLLTOOL=... -DARCHIVE=libpelmora_core.a -DNAMES=ExportNames.inc
#         -DDLL_NAME=Pelmora.dll -DDEF=out.def -DIMPLIB=libPelmora.dll.a -P StdcallImportLibrary.cmake
foreach(var NM DLLTOOL ARCHIVE NAMES DLL_NAME DEF IMPLIB)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StdcallImportLibrary: ${var} not given")
  endif()
endforeach()

execute_process(COMMAND ${NM} -g --defined-only ${ARCHIVE} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "StdcallImportLibrary: ${NM} failed on ${ARCHIVE}")
endif()

# The .def of the DLL's ordinals with each name decorated as the archive's
# symbol is (Name@N).
include(${CMAKE_CURRENT_LIST_DIR}/ExportNames.cmake)
pelmora_export_names(names ${NAMES})
set(decorated "")
foreach(name IN LISTS names)
  if(NOT symbols MATCHES " T _${name}@([0-9]+)\n")
    message(FATAL_ERROR "StdcallImportLibrary: no stdcall symbol _${name}@N in ${ARCHIVE}")
  endif()
  list(APPEND decorated ${name}@${CMAKE_MATCH_1})
endforeach()
pelmora_write_def(${DEF} ${DLL_NAME} ${decorated})

# --kill-at: each decorated symbol imports the export named without @N.
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${DEF} -D ${DLL_NAME} -l ${IMPLIB} RESULT_VARIABLE dlltool_result)
if(NOT dlltool_result EQUAL 0)
  message(FATAL_ERROR "StdcallImportLibrary: ${DLLTOOL} failed")
endif()
