# The third-party libraries the modules link, as targets named once for both builds and used
# the same way on both: zintrel::<name>. The Linux build takes Debian's -dev packages through
# pkg-config; the cross build takes the same versions, cross-built into static libraries
# (cmake/windows-deps.cmake).
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-deps.cmake)
else()
  find_package(PkgConfig REQUIRED)
endif()

# zintrel_library(<name> PKG <pkg-config module> PACKAGE <source package> LIBS <archives...>
#                 [DEFINES ...] [DEPS ...] [SYSTEM <Windows libraries...>]
#                 [LINUX_ARCHIVES [LINUX_SYSTEM <libraries...>]])
# On the cross build LIBS are the archives in the prefix's lib/ (in link order), DEFINES what
# a static link of the headers needs, DEPS other zintrel:: targets and SYSTEM the Windows
# libraries the archives call. With LINUX_ARCHIVES the Linux build links the same archives from
# the -dev package too (and the LINUX_SYSTEM libraries they call): the program's short modes
# then bind no shared copy when they start.
function(zintrel_library name)
  cmake_parse_arguments(ARG "LINUX_ARCHIVES" "PKG;PACKAGE" "LIBS;DEFINES;DEPS;SYSTEM;LINUX_SYSTEM"
                        ${ARGN})
  add_library(zintrel::${name} INTERFACE IMPORTED GLOBAL)
  if(NOT CMAKE_CROSSCOMPILING AND ARG_LINUX_ARCHIVES)
    pkg_check_modules(ZINTREL_PKG_${name} REQUIRED ${ARG_PKG})
    set(archives)
    foreach(lib IN LISTS ARG_LIBS)
      find_library(ZINTREL_ARCHIVE_${lib} NAMES lib${lib}.a
                   HINTS ${ZINTREL_PKG_${name}_LIBRARY_DIRS} REQUIRED)
      list(APPEND archives ${ZINTREL_ARCHIVE_${lib}})
    endforeach()
    target_include_directories(zintrel::${name} SYSTEM INTERFACE
                               ${ZINTREL_PKG_${name}_INCLUDE_DIRS})
    target_compile_options(zintrel::${name} INTERFACE ${ZINTREL_PKG_${name}_CFLAGS_OTHER})
    target_link_libraries(zintrel::${name} INTERFACE ${archives} ${ARG_LINUX_SYSTEM})
    return()
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    pkg_check_modules(ZINTREL_PKG_${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARG_PKG})
    target_link_libraries(zintrel::${name} INTERFACE PkgConfig::ZINTREL_PKG_${name})
    return()
  endif()
  set(prefix ${ZINTREL_WINDOWS_DEPS_${ARG_PACKAGE}})
  set(archives)
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND archives ${prefix}/lib/lib${lib}.a)
  endforeach()
  # Headers of the packages that install into a folder of their own are reached as on Debian.
  set(includes ${prefix}/include)
  if(EXISTS ${prefix}/include/${ARG_PKG})
    list(APPEND includes ${prefix}/include/${ARG_PKG})
  endif()
  target_include_directories(zintrel::${name} SYSTEM INTERFACE ${includes})
  target_compile_definitions(zintrel::${name} INTERFACE ${ARG_DEFINES})
  target_link_libraries(zintrel::${name} INTERFACE ${archives} ${ARG_DEPS} ${ARG_SYSTEM})
endfunction()

zintrel_library(zlib PKG zlib PACKAGE zlib LIBS z)
# The two the program itself links (serving its pages, reading cookie databases).
zintrel_library(brotlidec PKG libbrotlidec PACKAGE brotli LIBS brotlidec brotlicommon
                LINUX_ARCHIVES)
zintrel_library(sqlite3 PKG sqlite3 PACKAGE sqlite3 LIBS sqlite3 LINUX_ARCHIVES LINUX_SYSTEM m)
zintrel_library(sodium PKG libsodium PACKAGE libsodium LIBS sodium DEFINES SODIUM_STATIC)
zintrel_library(minizip PKG minizip PACKAGE minizip LIBS minizip DEPS zintrel::zlib)
zintrel_library(curl PKG libcurl PACKAGE curl LIBS curl DEFINES CURL_STATICLIB
                SYSTEM ws2_32 crypt32 bcrypt advapi32)
