# The browser build (Emscripten): the libraries come from build-web/deps (Debian's
# source packages built by scripts/web-deps.sh), the header-only ones through the same
# prefix. Included by the top CMakeLists.txt when EMSCRIPTEN is set.
set(VANTREL_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built for the web")
if(NOT EXISTS "${VANTREL_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${VANTREL_WEB_DEPS}: run scripts/web-deps.sh (make web does)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${VANTREL_WEB_DEPS}")
set(SDL2_DIR "${VANTREL_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)

# The assets go into the page's data package at /assets.
set(VANTREL_ASSET_DIR "/assets" CACHE PATH "" FORCE)
set(VANTREL_TESTS OFF CACHE BOOL "" FORCE)
set(VANTREL_BENCH OFF CACHE BOOL "" FORCE)

# Routines resume one another by symmetric transfer (engine/core/Routine.h), which
# clang compiles to WebAssembly tail calls (Chrome 112, Firefox 121, Safari 18.2).
# Only those: clang 14 also turns ordinary sibling calls into tail calls that free the
# caller's frame while the callee still reads arguments kept there (a string_view
# passed on lost its text), so the optimisation stays off.
add_compile_options(-mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)

function(vantrel_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE "${VANTREL_WEB_DEPS}/include")
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
vantrel_web_interface(nlohmann_json::nlohmann_json)
vantrel_web_interface(glm::glm)
vantrel_web_interface(PkgConfig::STB "${VANTREL_WEB_DEPS}/lib/libstb.a")
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${VANTREL_WEB_DEPS}/include/stb")
vantrel_web_interface(SQLite::SQLite3 "${VANTREL_WEB_DEPS}/lib/libsqlite3.a")
vantrel_web_interface(PkgConfig::NETTLE "${VANTREL_WEB_DEPS}/lib/libnettle.a")
# No thread is started in the browser build.
vantrel_web_interface(Threads::Threads)
# WebGL2 is reached directly (engine/render/gl/GLHeaders.h), not through epoxy.
vantrel_web_interface(PkgConfig::EPOXY)
# Emscripten's own OpenAL over Web Audio.
vantrel_web_interface(OpenAL::OpenAL "-lopenal")
target_include_directories(OpenAL::OpenAL SYSTEM INTERFACE "${EMSCRIPTEN_SYSROOT}/include/AL")
set(OPENAL_LIBRARY openal CACHE STRING "" FORCE)
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL" CACHE PATH "" FORCE)


# vantrel_web_page(TARGET): the page, its script, its module and one data package.
function(vantrel_web_page target)
  set(font /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "the interface font ${font} is missing (fonts-quicksand)")
  endif()
  set(shell "${CMAKE_SOURCE_DIR}/web/shell.html")
  set(prejs "${CMAKE_SOURCE_DIR}/web/pre.js")
  set_target_properties(${target} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${shell};${prejs}")
  target_link_options(${target} PRIVATE
    # Emscripten's ports download their sources: every one stays off.
    "SHELL:-s USE_SDL=0" "SHELL:-s USE_ZLIB=0" "SHELL:-s USE_LIBPNG=0" "SHELL:-s USE_FREETYPE=0"
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=64MB"
    "SHELL:-s EXIT_RUNTIME=0" "SHELL:-s FORCE_FILESYSTEM=1" "SHELL:-s MINIFY_HTML=0"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
    "SHELL:-s EXPORTED_FUNCTIONS=['_main','_vantrel_state','_vantrel_button','_vantrel_back','_vantrel_flush']"
    "-lidbfs.js" "-lopenal"
    "--shell-file" "${shell}" "--pre-js" "${prejs}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${font}@${font}"
    "SHELL:--exclude-file *.md")
endfunction()
