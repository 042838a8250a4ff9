# What the Windows program loads when it starts. Run with -P, one check per run:
#   -DOBJDUMP=<objdump> -DPROGRAM=<zintrel.exe> -DEXPECTED=<A.dll,B.dll,…>
#       its import table names exactly these DLLs (compared without regard to case);
#   -DWINE=<wine> -DPROGRAM=<zintrel.exe> -DLATE=<user32,gdi32,…>
#       the drift check and a failing elevated instance, run under Wine, end as they should (0
#       and 1) and load none of these, which only the window application is to load (Wine's
#       loader reports each DLL it loads).
cmake_minimum_required(VERSION 3.20)
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objdump could not read ${PROGRAM}")
  endif()
  # The plain import table only: a later table (the delay-loaded one) is another list.
  string(FIND "${headers}" "The Import Tables" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no import table")
  endif()
  string(SUBSTRING "${headers}" ${start} -1 imports)
  string(REGEX REPLACE "\n(The [A-Z][^\n]*|There is [^\n]*)\n.*" "" imports "${imports}")
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${imports}")
  list(TRANSFORM names REPLACE "DLL Name: " "")
  list(TRANSFORM names STRIP)
  list(TRANSFORM names TOLOWER)
  list(SORT names)
  string(REPLACE "," ";" expected "${EXPECTED}")
  list(TRANSFORM expected TOLOWER)
  list(SORT expected)
  if(NOT names STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} imports ${names}, expected ${expected}: a library that only "
                        "the window application uses belongs among the delay-loaded ones "
                        "(src/app/CMakeLists.txt)")
  endif()
  message(STATUS "imports: ${names}")
elseif(WINE)
  string(REPLACE "," ";" late "${LATE}")
  set(ENV{WINEDEBUG} "+pid,+loaddll")
  foreach(run "0:--check-drift" "1:--elevated-drift-watch;Enable")
    string(REGEX REPLACE ":.*" "" expected_exit_code "${run}")
    string(REGEX REPLACE "^[0-9]+:" "" mode "${run}")
    execute_process(COMMAND ${WINE} ${PROGRAM} ${mode} ERROR_VARIABLE trace OUTPUT_QUIET
                    RESULT_VARIABLE exit_code)
    if(NOT exit_code STREQUAL expected_exit_code)
      message(FATAL_ERROR "${mode} ended with ${exit_code}, not ${expected_exit_code}: ${trace}")
    endif()
    # Wine's own processes (its services start with the first program) report theirs too:
    # only the lines of the program's process count.
    cmake_path(GET PROGRAM FILENAME program_name)
    string(TOLOWER "${program_name}" program_name)
    string(REGEX MATCHALL "[0-9a-f]+:[0-9a-f]+:trace:loaddll:[^\n]*Loaded L\"[^\"]+\""
           lines "${trace}")
    set(pid)
    set(loaded)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ":.*" "" line_pid "${line}")
      string(REPLACE "\\" "/" file "${line}")
      string(REGEX REPLACE ".*/([^/\"]+)\"$" "\\1" file "${file}")
      string(TOLOWER "${file}" file)
      if(NOT pid AND file STREQUAL program_name)
        set(pid ${line_pid})
      elseif(pid AND line_pid STREQUAL pid)
        string(REGEX REPLACE "\\.dll$" "" file "${file}")
        list(APPEND loaded ${file})
      endif()
    endforeach()
    if(NOT loaded)
      message(FATAL_ERROR "Wine reported no DLL loaded by ${program_name} ${mode}: ${trace}")
    endif()
    foreach(library IN LISTS late)
      if(library IN_LIST loaded)
        message(FATAL_ERROR "${mode} (exit code ${exit_code}) loaded ${library}.dll; all it "
                            "loaded: ${loaded}")
      endif()
    endforeach()
    message(STATUS "${mode} (exit code ${exit_code}) loaded ${loaded}")
  endforeach()
else()
  message(FATAL_ERROR "give OBJDUMP or WINE")
endif()
