# The desktop shell (Qt), the embedded pages and the `sottovox` executable.

find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets WebChannel Network Quick QuickWidgets)
find_program(NODE_EXECUTABLE node REQUIRED)

# ---- The pages: the Vite build of web/, into this build folder ------------------------------
# The test build points the pages' outside services at a loopback mock server and shortens their
# time limits; the values reach the pages through Vite's VITE_SV_* variables.
set(SV_TEST_SERVICE_ORIGIN "http://127.0.0.1:47810" CACHE STRING
    "Test build: origin of the mock server that stands in for every outside service")
set(SV_PAGE_ENV)
if(SOTTOVOX_TEST_BUILD)
  set(o ${SV_TEST_SERVICE_ORIGIN})
  list(APPEND SV_PAGE_ENV
    VITE_SV_GROQ_BASE=${o}/groq
    VITE_SV_OPENAI_BASE=${o}/openai
    VITE_SV_OPENROUTER_BASE=${o}/openrouter/api/v1
    VITE_SV_ANTHROPIC_BASE=${o}/anthropic
    VITE_SV_GEMINI_BASE=${o}/gemini
    VITE_SV_GATEWAY_BASE=${o}/gateway/v1
    VITE_SV_FEEDBACK_URL=${o}/feedback
    VITE_SV_REFERER=${o}
    VITE_SV_MODEL_LIST_TIMEOUT_MS=3000
    VITE_SV_TRANSCRIPTION_TIMEOUT_MS=5000
    VITE_SV_COMPLETION_TIMEOUT_MS=5000
    VITE_SV_SEARCH_TIMEOUT_MS=5000)
endif()
# Whether the build has an update channel (config/build_settings.cmake): without one the About page
# says that the build does not update itself instead of offering a check.
if(SOTTOVOX_UPDATE_ENDPOINT)
  list(APPEND SV_PAGE_ENV VITE_SV_UPDATE_CHANNEL=on)
else()
  list(APPEND SV_PAGE_ENV VITE_SV_UPDATE_CHANNEL=off)
endif()

set(SV_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
if(NOT EXISTS ${SV_WEB_DIR}/node_modules/vite/bin/vite.js)
  message(FATAL_ERROR "The pages' npm packages are missing: run scripts/setup.sh (or npm ci in web/) first")
endif()
set(SV_PAGES_DIR ${CMAKE_BINARY_DIR}/pages)
file(GLOB_RECURSE SV_WEB_SOURCES CONFIGURE_DEPENDS
  ${SV_WEB_DIR}/*.ts ${SV_WEB_DIR}/*.tsx ${SV_WEB_DIR}/*.css ${SV_WEB_DIR}/*.html ${SV_WEB_DIR}/*.svg
  ${SV_WEB_DIR}/*.json ${SV_WEB_DIR}/*.js ${SV_WEB_DIR}/*.mjs)
list(FILTER SV_WEB_SOURCES EXCLUDE REGEX "/web/(node_modules|dist|test-results|e2e)/")
list(FILTER SV_WEB_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

# Written into this build folder, so a normal and a test build never overwrite each other's pages.
add_custom_command(
  OUTPUT ${SV_PAGES_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E env ${SV_PAGE_ENV}
          ${NODE_EXECUTABLE} node_modules/vite/bin/vite.js build --logLevel warn
          --outDir ${SV_PAGES_DIR} --emptyOutDir
  COMMAND ${NODE_EXECUTABLE} scripts/check-engine-features.mjs ${SV_PAGES_DIR}
  WORKING_DIRECTORY ${SV_WEB_DIR}
  DEPENDS ${SV_WEB_SOURCES}
  COMMENT "Building the pages (Vite)"
  VERBATIM)

# ---- Compression into the executable ------------------------------------------------------
add_executable(embed_pages ${CMAKE_SOURCE_DIR}/cmake/embed_pages.cpp)
target_link_libraries(embed_pages PRIVATE PkgConfig::BROTLI)

set(SV_EMBED_CPP ${CMAKE_BINARY_DIR}/generated/embedded_pages_data.cpp)
set(SV_EMBED_H ${CMAKE_BINARY_DIR}/generated/embedded_pages_data.h)
add_custom_command(
  OUTPUT ${SV_EMBED_CPP} ${SV_EMBED_H}
  COMMAND embed_pages ${SV_PAGES_DIR} ${SV_EMBED_CPP} ${SV_EMBED_H}
  DEPENDS embed_pages ${SV_PAGES_DIR}/index.html
  COMMENT "Compressing the pages (Brotli)"
  VERBATIM)

# ---- The Qt shell -------------------------------------------------------------------------
file(GLOB SV_SHELL_QT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/shell/qt/*.cpp ${CMAKE_SOURCE_DIR}/src/shell/qt/*.h)
# The overlay's shape without a compositor: the Shape extension (Xext) and XFixes selection events.
pkg_check_modules(SHELL_X11 REQUIRED IMPORTED_TARGET xext xfixes)
add_library(sv_shell_qt STATIC ${SV_SHELL_QT_SOURCES})
set_target_properties(sv_shell_qt PROPERTIES AUTOMOC ON)
target_link_libraries(sv_shell_qt PUBLIC sv_core sv_services sv_x11
  Qt6::Widgets Qt6::WebEngineWidgets Qt6::WebChannel Qt6::Network Qt6::Quick Qt6::QuickWidgets PkgConfig::BROTLI
  PkgConfig::X11 PkgConfig::SHELL_X11)

# ---- The program --------------------------------------------------------------------------
# The embedded pages in a target of their own that links nothing: custom commands inside a target
# wait for everything the target links, so the page build would otherwise start only once the
# C++ libraries are done instead of beside them.
add_library(sv_embedded_pages OBJECT ${SV_EMBED_CPP})
target_include_directories(sv_embedded_pages PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(sv_embedded_pages PRIVATE nlohmann_json::nlohmann_json)
add_executable(sottovox ${CMAKE_SOURCE_DIR}/src/main.cpp $<TARGET_OBJECTS:sv_embedded_pages>)
add_dependencies(sottovox sv_embedded_pages)
target_include_directories(sottovox PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(sottovox PRIVATE sv_shell_qt sv_core sv_x11 sv_secret)
