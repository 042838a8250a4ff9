# Writes the dynamic list of what the program exports: the symbols of our own code that a library
# it loads (the window host) leaves undefined, read from that library. Run with -P:
#   -DNM=<nm> -DLIBRARY=<the library> -DOUTPUT=<the list>
# The file is replaced only when the list changed, so the program is linked again only then.
execute_process(COMMAND ${NM} -D --undefined-only --format=just-symbols ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not read the undefined symbols of ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbols "${symbols}")
set(list "{\n")
foreach(symbol IN LISTS symbols)
  # Versioned names come from system libraries; ours all carry the namespace's name.
  if(symbol MATCHES "zintrel" AND NOT symbol MATCHES "@")
    string(APPEND list "  \"${symbol}\";\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUTPUT}.new "${list}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
