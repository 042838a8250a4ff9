# Precompiled third-party headers. The JSON library is in two of every three files (the JSON
# writer's header has it), and GoogleTest in every suite's; parsing them takes a few seconds per
# file. Each copy is compiled once per build, by a target of its own, and the targets of ours
# reuse it instead of building one per target; only their files that reach the JSON library take
# it (see _zintrel_json_reaching_files).
#
# Only third-party headers go in: a header of ours here would let a module compile that
# includes what it does not link, which the layering check must keep seeing.
#
# Off by default: with GCC 12 the copy is about 100 MB, and loading it into a file costs nearly
# as much as parsing the library. A cold build of the cross build took the same CPU time with it
# as without (less user time, as much more system time), ccache spends about half a second per
# hit hashing it, and GCC then reports the false -Warray-bounds of `"literal" + std::string` from
# the library's headers. Worth turning on where loading is cheaper.
option(ZINTREL_PRECOMPILED_HEADERS "Precompile the JSON and GoogleTest headers" OFF)
set(ZINTREL_PCH_HEADERS <nlohmann/json.hpp>)
set(ZINTREL_TEST_PCH_HEADERS <nlohmann/json.hpp> <gtest/gtest.h>)

# ccache serves compiles that use a precompiled header only when told to accept its macros and
# time stamps; the header is made anew before the files that use it, so its time is not a sign
# of a change (its contents are hashed). Set here so a build run by hand caches the same way.
function(zintrel_ccache_for_precompiled_headers launcher_var)
  if(NOT ZINTREL_PRECOMPILED_HEADERS)
    return()
  endif()
  find_program(ZINTREL_ENV_PROGRAM env)
  if(ZINTREL_ENV_PROGRAM AND "${${launcher_var}}" MATCHES "ccache$")
    set(${launcher_var}
        ${ZINTREL_ENV_PROGRAM}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${${launcher_var}}
        PARENT_SCOPE)
  endif()
endfunction()

# The targets that own the precompiled headers. Their flags match those of the targets that
# reuse them, or GCC ignores the precompiled copy (-Winvalid-pch says so) and parses the headers.
function(_zintrel_pch_owner name)
  set(empty ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "// Compiled only to make the precompiled headers.\n")
  endif()
  add_library(${name} OBJECT ${empty})
  target_compile_options(${name} PRIVATE ${ZINTREL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

# The suites' copy, made where GoogleTest is found (tests/).
function(zintrel_test_precompiled_headers)
  if(NOT ZINTREL_PRECOMPILED_HEADERS)
    return()
  endif()
  _zintrel_pch_owner(zintrel_test_pch zintrel_thirdparty_headers GTest::gtest)
  target_precompile_headers(zintrel_test_pch PRIVATE ${ZINTREL_TEST_PCH_HEADERS})
endfunction()

# Every target defined in `dir` and below.
function(_zintrel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _zintrel_targets_below(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets whose usage requirements reach `target`: what it links, and what those expose.
function(_zintrel_linked_closure target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending)
  endif()
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(NOT TARGET ${item})
      continue()  # a library file, or a target of a folder that does not show it here
    endif()
    get_target_property(exposed ${item} INTERFACE_LINK_LIBRARIES)
    if(exposed)
      foreach(entry IN LISTS exposed)
        # A static library's private dependencies show as $<LINK_ONLY:...>: linked, not seen.
        if(NOT entry MATCHES "^\\$<LINK_ONLY:")
          list(APPEND pending ${entry})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The files of this tree that reach the JSON library through their includes, in `out`. A
# precompiled header is not free: GCC loads all of it (about 100 MB) into every file that uses
# it, which costs as much as parsing the library, so only the files that parse it anyway take it.
# The includes are read as written ("..." beside the file, then from src/ or tests/).
function(_zintrel_json_reaching_files out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
       ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
       ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp
       ${PROJECT_SOURCE_DIR}/benchmarks/*.h ${PROJECT_SOURCE_DIR}/benchmarks/*.cpp)
  set(reaching)
  set(pending)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    if(includes MATCHES "<nlohmann/json")
      list(APPEND reaching ${file})
      continue()
    endif()
    cmake_path(GET file PARENT_PATH dir)
    set(deps)
    foreach(line IN LISTS includes)
      if(line MATCHES "\"([^\"]+)\"")
        foreach(base ${dir} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
          if(EXISTS ${base}/${CMAKE_MATCH_1})
            cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY ${base} NORMALIZE
                       OUTPUT_VARIABLE header)
            list(APPEND deps ${header})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
    if(deps)
      set(_zintrel_includes_${file} ${deps})
      list(APPEND pending ${file})
    endif()
  endforeach()
  # Until nothing changes: a file reaches the library when one of its includes does.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    set(still)
    foreach(file IN LISTS pending)
      set(found FALSE)
      foreach(header IN LISTS _zintrel_includes_${file})
        if(header IN_LIST reaching)
          set(found TRUE)
          break()
        endif()
      endforeach()
      if(found)
        list(APPEND reaching ${file})
        set(changed TRUE)
      else()
        list(APPEND still ${file})
      endif()
    endforeach()
    set(pending ${still})
  endwhile()
  set(${out} ${reaching} PARENT_SCOPE)
endfunction()

# Gives `target` the precompiled headers of `owner` for those of its files that reach the JSON
# library. A file that defines a macro before its first include wants its headers to see that
# macro (such as _CRT_RAND_S for rand_s), so it goes without them as well.
function(_zintrel_reuse_precompiled_headers target owner reaching)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(taking FALSE)
  set(skipped)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE full)
    set(take FALSE)
    if(full IN_LIST reaching)
      file(STRINGS ${full} directives REGEX "^[ \t]*#[ \t]*(define|include)[ \t]" LIMIT_COUNT 1)
      if(NOT directives MATCHES "^[ \t]*#[ \t]*define")
        set(take TRUE)
      endif()
    endif()
    if(take)
      set(taking TRUE)
    else()
      list(APPEND skipped ${full})
    endif()
  endforeach()
  if(taking)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    if(skipped)
      set_source_files_properties(${skipped} DIRECTORY ${source_dir}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# Called once every target is defined: each compiled target of this tree that sees the JSON
# library reuses the precompiled headers, the suites' copy where it links GoogleTest.
function(zintrel_share_precompiled_headers)
  if(NOT ZINTREL_PRECOMPILED_HEADERS)
    return()
  endif()
  _zintrel_pch_owner(zintrel_pch zintrel_thirdparty_headers)
  target_precompile_headers(zintrel_pch PRIVATE ${ZINTREL_PCH_HEADERS})
  _zintrel_json_reaching_files(reaching)
  _zintrel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^zintrel_(test_)?pch$")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    # Position-independent code is compiled differently, so a loadable module cannot reuse them.
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source_dir} NORMALIZE ours)
    get_target_property(own_headers ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT ours OR own_headers OR reused)
      continue()
    endif()
    _zintrel_linked_closure(${target} linked)
    if(NOT zintrel_thirdparty_headers IN_LIST linked)
      continue()
    endif()
    if(TARGET zintrel_test_pch AND (GTest::gtest IN_LIST linked))
      _zintrel_reuse_precompiled_headers(${target} zintrel_test_pch "${reaching}")
    else()
      _zintrel_reuse_precompiled_headers(${target} zintrel_pch "${reaching}")
    endif()
  endforeach()
endfunction()
