# Writes a delay-loading import library: one whose functions load their DLL on the first call
# instead of when the program starts. Run with -P:
#   -DNM=<nm> -DDLLTOOL=<dlltool> -DOUTPUT=<lib…a> and either
#   -DIMPORT_LIBRARY=<MinGW's import library>  its functions, and the DLL it names, or
#   -DDLL=<file name> -DFUNCTIONS=<a,b,…>       the given functions of the given DLL.
# MinGW's own import library is the list of what the DLL exports, so nothing is copied by hand.
# Its data exports are left out: data cannot be loaded late, so a use of one fails the link.
cmake_minimum_required(VERSION 3.20)
if(IMPORT_LIBRARY)
  execute_process(COMMAND ${DLLTOOL} --identify ${IMPORT_LIBRARY} --identify-strict
                  OUTPUT_VARIABLE DLL OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT DLL)
    message(FATAL_ERROR "${IMPORT_LIBRARY} does not name one DLL")
  endif()
  execute_process(COMMAND ${NM} --portability --extern-only --defined-only ${IMPORT_LIBRARY}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not read the symbols of ${IMPORT_LIBRARY}")
  endif()
  # Each function's member defines its thunk (a code symbol) beside its __imp_ pointer.
  string(REGEX MATCHALL "[^\n]+ T [^\n]+" thunks "${symbols}")
  set(FUNCTIONS)
  foreach(line IN LISTS thunks)
    string(REGEX REPLACE " T .*" "" name "${line}")
    list(APPEND FUNCTIONS ${name})
  endforeach()
else()
  string(REPLACE "," ";" FUNCTIONS "${FUNCTIONS}")
endif()
if(NOT DLL OR NOT FUNCTIONS)
  message(FATAL_ERROR "no DLL or no functions for ${OUTPUT}")
endif()

cmake_path(GET OUTPUT FILENAME name)
cmake_path(GET OUTPUT STEM stem)
set(work ${OUTPUT}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
list(JOIN FUNCTIONS "\n  " exports)
file(WRITE ${work}/${stem}.def "LIBRARY \"${DLL}\"\nEXPORTS\n  ${exports}\n")
# dlltool works in a folder of this library's own, so that several run at once; it names the
# library's symbols after the output's path, which is therefore given relative to that folder.
execute_process(COMMAND ${DLLTOOL} --input-def ${stem}.def --dllname ${DLL}
                        --output-delaylib ${name} --temp-prefix t
                WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dlltool could not write ${OUTPUT}")
endif()
file(RENAME ${work}/${name} ${OUTPUT})
file(REMOVE_RECURSE ${work})
