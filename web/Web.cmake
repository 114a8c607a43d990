# The browser build (emscripten; `make web`). The libraries come from the cache folder that
# scripts/web-libs.sh fills (SDL2 and Bullet compiled from Debian's sources, and the header-only
# libraries copied beside them); OpenAL and WebGL 2 come with the toolchain.
set(QW_WEB_LIBS "" CACHE PATH "The folder scripts/web-libs.sh printed")
if(NOT EXISTS "${QW_WEB_LIBS}/lib/libSDL2.a" OR NOT EXISTS "${QW_WEB_LIBS}/lib/libBullet.a")
  message(FATAL_ERROR "QW_WEB_LIBS (${QW_WEB_LIBS}) holds no browser libraries: run `make web`, which builds them")
endif()

set(QW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QW_BUILD_BENCH OFF CACHE BOOL "" FORCE)

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${QW_WEB_LIBS}/lib/libSDL2.a"
                                            INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_LIBS}/include/SDL2")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_LIBS}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${QW_WEB_LIBS}/include")
set(BULLET_INCLUDE_DIRS "${QW_WEB_LIBS}/include/bullet")
set(BULLET_LIBRARIES "${QW_WEB_LIBS}/lib/libBullet.a")
set(BULLET_DEFINITIONS "")
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL")
set(OPENAL_LIBRARY "-lopenal")
set(QW_STB_INCLUDE_DIR "${QW_WEB_LIBS}/include/stb")

# C++ exceptions are off by default in emscripten (a throw would abort); every reader of outside
# bytes relies on catching its library's failures, so they are on, as WebAssembly exceptions.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The game as a page: quillwave.js, .wasm and .data (the assets and the generated assets, at
# /assets and /generated of the page's file system) beside index.html, in the target's folder.
function(qw_web_page target)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall,UTF8ToString
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${QW_GENERATED_ASSETS_DIR}@/generated")
  add_dependencies(${target} qw_generated_assets)
  # A changed asset is packed again at the next build.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${asset_files})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/index.html"
            "$<TARGET_FILE_DIR:${target}>/index.html"
    VERBATIM)
endfunction()
