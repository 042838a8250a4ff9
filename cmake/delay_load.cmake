# Delay-loaded system libraries of the Windows program: a function of one of them loads its DLL
# when it is first called, not when the program starts. The window host and what it brings (the
# updater's HTTP over the system's TLS) need the desktop, COM, shell and certificate libraries;
# the short modes (the drift check, the elevated instance) need none of them and must start as
# fast as a bare program, so the program's import table keeps only what every mode uses.
#
# A DLL that cannot be loaded late, or a function missing from it, ends the program as a fatal
# fault that names the DLL or the function (src/platform/win32/fatal_faults.cpp).

set(ZINTREL_DELAY_IMPORT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/delay_import_library.cmake)

# zintrel_delay_import_library(<output lib…a> IMPORT_LIBRARY <MinGW's import library>)
# zintrel_delay_import_library(<output lib…a> DLL <file name> FUNCTIONS <name>...)
# A build step that writes a delay-loading import library (cmake/delay_import_library.cmake).
function(zintrel_delay_import_library output)
  cmake_parse_arguments(ARG "" "IMPORT_LIBRARY;DLL" "FUNCTIONS" ${ARGN})
  if(ARG_IMPORT_LIBRARY)
    set(input -DIMPORT_LIBRARY=${ARG_IMPORT_LIBRARY})
    set(depends ${ARG_IMPORT_LIBRARY})
  else()
    list(JOIN ARG_FUNCTIONS "," functions)
    set(input -DDLL=${ARG_DLL} -DFUNCTIONS=${functions})
    set(depends)
  endif()
  cmake_path(GET output FILENAME name)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DOUTPUT=${output} ${input}
            -P ${ZINTREL_DELAY_IMPORT_SCRIPT}
    DEPENDS ${depends} ${ZINTREL_DELAY_IMPORT_SCRIPT}
    COMMENT "Writing the delay-loading import library ${name}"
    VERBATIM)
endfunction()

# zintrel_delay_load(<executable> LIBRARIES <library>...)
# Links the executable's uses of the named system libraries (as -l<library>, which is how
# targets and the compiler driver name them) to delay-loading import libraries made from
# MinGW's own. Only this executable: the test programs keep the usual imports.
function(zintrel_delay_load target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_delay_imports)
  set(outputs)
  foreach(library IN LISTS ARG_LIBRARIES)
    find_library(ZINTREL_IMPORT_LIBRARY_${library} NAMES lib${library}.a REQUIRED NO_CACHE)
    set(output ${folder}/lib${library}.a)
    zintrel_delay_import_library(${output} IMPORT_LIBRARY ${ZINTREL_IMPORT_LIBRARY_${library}})
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_delay_imports DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delay_imports)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
  # The linker looks for -l<library> in the folders given first, before MinGW's: the same-named
  # delay-loading libraries stand in for the system's import libraries in this link alone.
  target_link_directories(${target} BEFORE PRIVATE ${folder})
endfunction()
