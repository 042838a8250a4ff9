# The cross build's third-party libraries: static libraries that scripts/windows-deps.sh builds
# from Debian's source packages into a cache per machine (run by scripts/setup.sh --windows).
# Sets ZINTREL_WINDOWS_DEPS_<package> to the prefix of each, holding include/ and lib/, and
# ZINTREL_WINDOWS_DEPS_webview2 to the WebView2 SDK's package folder where dotnet restored it.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh --prefixes
  OUTPUT_VARIABLE prefixes
  ERROR_VARIABLE problem
  RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "The Windows build's libraries are missing: ${problem}")
endif()

string(REPLACE "\n" ";" prefixes "${prefixes}")
foreach(entry IN LISTS prefixes)
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${entry}")
  set(ZINTREL_WINDOWS_DEPS_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  # A library built again (another version, another recipe) configures the build again; the
  # SDK's version is pinned in the script.
  if(EXISTS ${CMAKE_MATCH_2}/.ok)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_MATCH_2}/.ok)
  endif()
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh)
# The versions follow the Linux build's installed -dev packages.
if(EXISTS /var/lib/dpkg/status)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               /var/lib/dpkg/status)
endif()
