# Shared build helpers: one static library per module, one test executable per suite.

# The scripts build "Develop": optimised enough for the tests' multi-process runs, with
# assertions kept and without debug information, which roughly halves compile time.
# project() leaves an empty entry for the build type it was given, so fill it in when empty.
if(NOT CMAKE_CXX_FLAGS_DEVELOP)
  set(CMAKE_CXX_FLAGS_DEVELOP "-O1" CACHE STRING "Flags of the Develop build type" FORCE)
endif()
set(CMAKE_EXE_LINKER_FLAGS_DEVELOP "" CACHE STRING "Linker flags of the Develop build type")

# Each target's sources compile in batches of eight files, each batch one translation unit, so
# the standard library's and the third-party headers are read once a batch instead of once a
# file: that is most of every file's compile time, and the batches take about a third of the
# processor time the files did. So names private to a file (its anonymous namespace) must not
# repeat within its target; a file whose preamble must come first opts out with
# SKIP_UNITY_BUILD_INCLUSION. -DCMAKE_UNITY_BUILD=OFF builds file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# Our own code builds without warnings; third-party code is not held to this.
set(ZINTREL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
# GCC 12 at -O3 reports an overlapping copy for `"literal" + std::string` that cannot happen
# (fixed in GCC 13); it would only teach readers to ignore warnings in Release builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZINTREL_WARNINGS -Wno-restrict)
endif()

# Source locations in panics and logs read relative to the tree; it also lets ccache share
# results between checkouts in different folders.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(WIN32)
  set(ZINTREL_PLATFORM win32)
  # Each section starts on a page in the file as it does in memory, so a loader can map the image
  # straight from the file: with the linker's 512-byte default, Wine reads the whole image into
  # memory at every start, which took a third of a short mode's time.
  add_link_options(-Wl,--file-alignment=4096)
else()
  set(ZINTREL_PLATFORM posix)
endif()

# Debian's header-only libraries reach the cross build through a folder of links to just their
# headers, so the MinGW compiler never sees the Linux system include folder.
set(ZINTREL_SYSINCLUDE ${CMAKE_BINARY_DIR}/sysinclude)
file(MAKE_DIRECTORY ${ZINTREL_SYSINCLUDE})
foreach(entry nlohmann asio asio.hpp)
  if(NOT EXISTS ${ZINTREL_SYSINCLUDE}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${ZINTREL_SYSINCLUDE}/${entry} SYMBOLIC)
  endif()
endforeach()
add_library(zintrel_thirdparty_headers INTERFACE)
target_include_directories(zintrel_thirdparty_headers SYSTEM INTERFACE ${ZINTREL_SYSINCLUDE})

include(${CMAKE_CURRENT_LIST_DIR}/layering.cmake)

# zintrel_module(<name> SOURCES ... [DEPS ...])
# Defines the static library zintrel_<name>; headers are included as "<name>/header.h".
function(zintrel_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(zintrel_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zintrel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(zintrel_${name} PRIVATE ${ZINTREL_WARNINGS})
  target_link_libraries(zintrel_${name} PUBLIC ${ARG_DEPS})
  zintrel_record_module(zintrel_${name})
endfunction()

function(zintrel_warnings target)
  target_compile_options(${target} PRIVATE ${ZINTREL_WARNINGS})
endfunction()

# Every executable lands in one folder, so a test finds the program beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# zintrel_test(<suite> [IN <program>] SOURCES ... LIBS ...)
# Linux: every test case becomes a ctest entry. Windows: one entry per test executable, run under
# Wine with a prefix of its own in the build folder, headless. There the suites share the prefix's
# one registry (several write the same keys, such as the dark-mode value), so they run one at a
# time.
# With IN, the suite is compiled into <program>, one test executable for several suites that link
# much the same libraries: each link of the whole dependency tree is costly (the cross build's
# most), as is each start under Wine. The cases keep their names; on Windows the ctest entry is
# the program's. Later settings of the suite (dependencies, include folders) go to <program>.
function(zintrel_test suite)
  cmake_parse_arguments(ARG "" "IN" "SOURCES;LIBS" ${ARGN})
  set(program ${suite})
  if(ARG_IN)
    set(program ${ARG_IN})
    if(TARGET ${program})
      target_sources(${program} PRIVATE ${ARG_SOURCES})
      target_link_libraries(${program} PRIVATE ${ARG_LIBS})
      return()
    endif()
  endif()
  _zintrel_test_executable(${program} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${program} COMMAND ${program})
    set_tests_properties(${program} PROPERTIES
      FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT "WINEPREFIX=${ZINTREL_WINEPREFIX};WINEDEBUG=-all"
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:"
      RESOURCE_LOCK wine_registry
      TIMEOUT 600)
  else()
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# zintrel_display_test(<suite> SOURCES ... LIBS ...)
# A Windows suite that opens windows, icons, menus or dialogs, which Wine refuses without a
# display: each run gets a virtual display of its own (cmake/run_on_display.sh), one at a time.
# Display and headless runs can follow each other in one prefix, but these suites have one of
# their own: they then run beside the headless suites instead of waiting for that prefix's
# registry, and what they change in their registry (the desktop's dpi) reaches none of those.
function(zintrel_display_test suite)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    zintrel_test(${suite} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
    return()
  endif()
  _zintrel_test_executable(${suite} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix-display)
  set(run_on_display ${PROJECT_SOURCE_DIR}/cmake/run_on_display.sh)
  set(environment "WINEPREFIX=${prefix};WINEDEBUG=-all")
  get_property(prefix_made GLOBAL PROPERTY ZINTREL_DISPLAY_PREFIX)
  if(NOT prefix_made)
    set_property(GLOBAL PROPERTY ZINTREL_DISPLAY_PREFIX ON)
    add_test(NAME wine_display_prefix_setup COMMAND ${run_on_display} wineboot -i)
    set_tests_properties(wine_display_prefix_setup PROPERTIES
      FIXTURES_SETUP wine_display_prefix
      ENVIRONMENT "${environment}"
      RESOURCE_LOCK wine_display
      TIMEOUT 300)
  endif()
  add_test(NAME ${suite} COMMAND ${run_on_display} wine $<TARGET_FILE:${suite}>)
  set_tests_properties(${suite} PROPERTIES
    FIXTURES_REQUIRED wine_display_prefix
    ENVIRONMENT "${environment}"
    RESOURCE_LOCK wine_display
    TIMEOUT 600)
endfunction()

function(_zintrel_test_executable suite)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${suite} ${ARG_SOURCES})
  target_compile_options(${suite} PRIVATE ${ZINTREL_WARNINGS})
  target_link_libraries(${suite} PRIVATE ${ARG_LIBS} zintrel_test_support GTest::gtest GTest::gmock)
endfunction()
