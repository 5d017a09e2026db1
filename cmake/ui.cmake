# Builds the page (ui/) with Vite into ${TAVIK_UI_DIST} so the asset generator can embed it.
set(TAVIK_UI_SOURCE_DIR ${CMAKE_SOURCE_DIR}/ui)

# A tree may embed the page that another tree has built (scripts/test.sh gives the
# sanitizer tree the test tree's), so that a whole run builds the page once.
set(TAVIK_UI_PREBUILT_DIST "" CACHE PATH "Embed the page already built in this folder instead of building it")
if(TAVIK_UI_PREBUILT_DIST)
  set(TAVIK_UI_DIST ${TAVIK_UI_PREBUILT_DIST})
  # Vite writes index.html anew on every build of the page.
  set(TAVIK_UI_STAMP ${TAVIK_UI_PREBUILT_DIST}/index.html)
  add_custom_target(tavik_ui_build)
  return()
endif()

set(TAVIK_UI_DIST ${CMAKE_BINARY_DIR}/dist)
set(TAVIK_UI_STAMP ${CMAKE_BINARY_DIR}/ui-build.stamp)

find_program(NPM_EXECUTABLE npm REQUIRED)

file(GLOB_RECURSE TAVIK_UI_INPUTS CONFIGURE_DEPENDS
  ${TAVIK_UI_SOURCE_DIR}/*.ts ${TAVIK_UI_SOURCE_DIR}/*.tsx ${TAVIK_UI_SOURCE_DIR}/*.css
  ${TAVIK_UI_SOURCE_DIR}/*.html ${TAVIK_UI_SOURCE_DIR}/public/*)
list(FILTER TAVIK_UI_INPUTS EXCLUDE REGEX "/(node_modules|e2e|dist|test-results)/")
list(FILTER TAVIK_UI_INPUTS EXCLUDE REGEX "routeTree\\.gen\\.ts$")

add_custom_command(
  OUTPUT ${TAVIK_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env TAVIK_UI_OUT_DIR=${TAVIK_UI_DIST} ${NPM_EXECUTABLE} run --silent build
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVIK_UI_STAMP}
  WORKING_DIRECTORY ${TAVIK_UI_SOURCE_DIR}
  DEPENDS ${TAVIK_UI_INPUTS} ${TAVIK_UI_SOURCE_DIR}/package-lock.json
  COMMENT "Building the page with Vite"
  VERBATIM)
add_custom_target(tavik_ui_build DEPENDS ${TAVIK_UI_STAMP})
