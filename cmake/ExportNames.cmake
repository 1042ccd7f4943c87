# The 34 exported names have one source: src/api/ExportNames.inc, one
# PELMORA_EXPORT_NAME(Name) per line in ordinal order (the ASCII order of the
# names; a name's ordinal is its line + 1).  From it the build writes what
# the linkers read, the version script of libpelmora.so and the .def of
# Pelmora.dll, and checks that pelmora.h declares exactly these functions.
#
# Included, this file defines the functions below.  Run as a script it checks
# the header (its declarations, and its version macros against the
# project's version) and touches a stamp file:
#   cmake -DNAMES=ExportNames.inc -DHEADER=pelmora.h -DVERSION=1.0.0 -DSTAMP=file -P ExportNames.cmake

# pelmora_export_names(<var> <list file>): the names, in ordinal order.
function(pelmora_export_names var list_file)
  file(STRINGS "${list_file}" lines REGEX "^PELMORA_EXPORT_NAME")
  set(names "")
  set(previous "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^PELMORA_EXPORT_NAME\\(([A-Za-z][A-Za-z0-9_]*)\\)$")
      message(FATAL_ERROR "${list_file}: cannot read '${line}'")
    endif()
    set(name ${CMAKE_MATCH_1})
    if(previous AND NOT previous STRLESS name)
      message(FATAL_ERROR "${list_file}: ${name} after ${previous} breaks the ASCII order of the ordinals")
    endif()
    list(APPEND names ${name})
    set(previous ${name})
  endforeach()
  list(LENGTH names count)
  if(NOT count EQUAL 34)
    message(FATAL_ERROR "${list_file} lists ${count} names, not 34")
  endif()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# Writes a file only when its text changes, so that a new configure run does
# not relink the library.
function(pelmora_write_if_changed file text)
  file(WRITE "${file}.new" "${text}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()

# pelmora_write_version_script(<file> <names...>): the GNU linker's version
# script that exports the names and hides every other symbol.
function(pelmora_write_version_script file)
  set(text "/* Written by the build from src/api/ExportNames.inc. */\n{\n  global:\n")
  foreach(name IN LISTS ARGN)
    string(APPEND text "    ${name};\n")
  endforeach()
  string(APPEND text "  local:\n    *;\n};\n")
  pelmora_write_if_changed("${file}" "${text}")
endfunction()

# pelmora_write_def(<file> <dll name> <names...>): the module definition
# file: every name at its ordinal, as given (undecorated for the DLL;
# StdcallImportLibrary.cmake gives the decorated Name@N).
function(pelmora_write_def file dll)
  set(text "; Written by the build from src/api/ExportNames.inc.\nLIBRARY ${dll}\nEXPORTS\n")
  set(ordinal 0)
  foreach(name IN LISTS ARGN)
    math(EXPR ordinal "${ordinal} + 1")
    string(APPEND text "    ${name} @${ordinal}\n")
  endforeach()
  pelmora_write_if_changed("${file}" "${text}")
endfunction()

# pelmora_check_header(<header> <names...>): fails unless the header declares
# exactly these functions, each once, each with PELMORA_EXPORT.
function(pelmora_check_header header)
  file(STRINGS "${header}" lines REGEX "PELMORA_CALL +[A-Za-z]")
  set(declared "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^PELMORA_EXPORT .*PELMORA_CALL +([A-Za-z][A-Za-z0-9_]*) *\\(")
      message(FATAL_ERROR "${header}: not a one-line exported declaration: '${line}'")
    endif()
    list(APPEND declared ${CMAKE_MATCH_1})
  endforeach()
  if(NOT declared)
    message(FATAL_ERROR "${header} declares no exported function")
  endif()
  set(unique ${declared})
  list(REMOVE_DUPLICATES unique)
  if(NOT unique STREQUAL declared)
    message(FATAL_ERROR "${header} declares a function twice")
  endif()
  set(missing ${ARGN})
  list(REMOVE_ITEM missing ${declared})
  set(extra ${declared})
  list(REMOVE_ITEM extra ${ARGN})
  if(missing OR extra)
    message(FATAL_ERROR "${header} and ExportNames.inc differ: not declared: ${missing}; not in the list: ${extra}")
  endif()
endfunction()

# pelmora_check_header_version(<header> <version>): fails unless the header's
# PELMORA_VERSION_MAJOR, _MINOR and _PATCH make the version.
function(pelmora_check_header_version header version)
  file(STRINGS "${header}" lines REGEX "^#define PELMORA_VERSION_[A-Z]+ ")
  string(REPLACE "." ";" parts "${version}")
  foreach(part MAJOR MINOR PATCH)
    list(POP_FRONT parts expected)
    if(NOT lines MATCHES "#define PELMORA_VERSION_${part} +([0-9]+)" OR NOT CMAKE_MATCH_1 EQUAL expected)
      message(FATAL_ERROR "${header}: PELMORA_VERSION_${part} is not ${expected}, as the project's version ${version} says")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  pelmora_export_names(names "${NAMES}")
  pelmora_check_header("${HEADER}" ${names})
  pelmora_check_header_version("${HEADER}" "${VERSION}")
  file(TOUCH "${STAMP}")
endif()
