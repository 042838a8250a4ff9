# The WebView2 SDK that the Windows window host is built on, restored by scripts/windows-deps.sh
# (ZINTREL_WINDOWS_DEPS_webview2, absent on a machine without dotnet).
#
# zintrel::webview2 carries the SDK's headers, and a folder of ours for the one header whose name
# MinGW spells in lower case. Wherever the SDK is there, the window host and its suites are built
# and tested, and the program runs on it; ZINTREL_WIN32_HOST_AVAILABLE (also a global property,
# for the tests) says whether it does. Without the SDK, or with the option switched off, the
# program runs the host without windows.
option(ZINTREL_WIN32_WINDOW_HOST "Run the Windows program on the WebView2 window host" ON)

if(NOT ZINTREL_WINDOWS_DEPS_webview2)
  message(STATUS "No WebView2 SDK (dotnet is missing): the Windows build has no window host")
endif()
set(ZINTREL_WIN32_HOST_AVAILABLE OFF)
if(ZINTREL_WIN32_WINDOW_HOST AND ZINTREL_WINDOWS_DEPS_webview2)
  set(ZINTREL_WIN32_HOST_AVAILABLE ON)
endif()
set_property(GLOBAL PROPERTY ZINTREL_WIN32_HOST_AVAILABLE ${ZINTREL_WIN32_HOST_AVAILABLE})

if(ZINTREL_WINDOWS_DEPS_webview2 AND NOT TARGET zintrel::webview2)
  set(sdk ${ZINTREL_WINDOWS_DEPS_webview2}/build/native)
  add_library(zintrel::webview2 INTERFACE IMPORTED GLOBAL)
  target_include_directories(zintrel::webview2 SYSTEM INTERFACE
                             ${PROJECT_SOURCE_DIR}/src/window_host/win32/sdk ${sdk}/include)

  # The loader is loaded at run time from beside the executable (its static library is for
  # another compiler), so it and its licence texts sit beside the program and the test programs,
  # which all land in one folder. The texts are named after the loader, not to read as ours.
  configure_file(${sdk}/x64/WebView2Loader.dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WebView2Loader.dll
                 COPYONLY)
  foreach(text LICENSE NOTICE)
    if(EXISTS ${ZINTREL_WINDOWS_DEPS_webview2}/${text}.txt)
      configure_file(${ZINTREL_WINDOWS_DEPS_webview2}/${text}.txt
                     ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WebView2Loader.${text}.txt COPYONLY)
    endif()
  endforeach()
endif()
