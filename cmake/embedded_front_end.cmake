# The embedded front end: `npm run build` once per build tree into <build>/frontend-dist, then
# tools/asset_table turns that output into one generated C++ source. The generator rewrites the
# source only when its text changes, so an unchanged front end recompiles nothing.
#
# zintrel_embedded_front_end(<var>) sets <var> to the source defining embedded_asset_table().
# The generator always runs on the build machine: the cross build builds it as a project of its
# own with the build machine's compiler, and links only the decoder into the Windows program.
function(zintrel_embedded_front_end out_var)
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(native ${CMAKE_BINARY_DIR}/native-tools)
    set(launcher)
    if(CCACHE_PROGRAM)
      set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
    endif()
    ExternalProject_Add(asset_table_gen_native
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/asset_table
      BINARY_DIR ${native}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++ ${launcher}
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${native}/asset_table_gen
      INSTALL_COMMAND "")
    set(generator ${native}/asset_table_gen)
    set(generator_depends asset_table_gen_native ${generator})
  else()
    set(generator $<TARGET_FILE:asset_table_gen>)
    set(generator_depends asset_table_gen)
  endif()

  find_program(ZINTREL_NPM npm REQUIRED)
  set(frontend ${PROJECT_SOURCE_DIR}/frontend)
  set(dist ${CMAKE_BINARY_DIR}/frontend-dist)
  set(built ${CMAKE_BINARY_DIR}/frontend-dist.stamp)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.cpp)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.stamp)

  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${frontend}/src/* ${frontend}/public/*)
  list(FILTER inputs EXCLUDE REGEX "\\.test\\.tsx?$")
  list(APPEND inputs ${frontend}/index.html ${frontend}/overlay.html ${frontend}/package.json
       ${frontend}/package-lock.json ${frontend}/vite.config.ts ${frontend}/tsconfig.json)

  add_custom_command(
    OUTPUT ${built}
    COMMAND ${CMAKE_COMMAND} -E env ZINTREL_FRONTEND_OUT=${dist}
            ${ZINTREL_NPM} run --silent build -- --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${built}
    WORKING_DIRECTORY ${frontend}
    DEPENDS ${inputs}
    COMMENT "Building the front end (run scripts/setup.sh first if its node modules are missing)"
    VERBATIM)
  add_custom_command(
    OUTPUT ${generated}
    BYPRODUCTS ${source}
    COMMAND ${generator} ${dist} ${source}
    COMMAND ${CMAKE_COMMAND} -E touch ${generated}
    DEPENDS ${built} ${generator_depends}
    COMMENT "Embedding the front end"
    VERBATIM)
  set(${out_var} ${source} ${generated} PARENT_SCOPE)
endfunction()
