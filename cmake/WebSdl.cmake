# The browser build's SDL side (emscripten): SDL2 and SDL2_mixer built for WebAssembly from Debian's source
# packages by scripts/web.sh into VANTREL_WEB_PREFIX (emscripten's own ports would download them), and
# the page's link of the game: its packed assets, IndexedDB for the data folder, memory that grows.

set(VANTREL_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed SDL2 and SDL2_mixer for WebAssembly")

# vantrel_web_sdl(): SDL2::SDL2 and SDL2_mixer::SDL2_mixer from VANTREL_WEB_PREFIX, for the checks that
# follow in the top CMakeLists.txt.
macro(vantrel_web_sdl)
  if(VANTREL_WEB_PREFIX)
    # Emscripten's toolchain looks for packages under its own sysroot only.
    list(APPEND CMAKE_FIND_ROOT_PATH ${VANTREL_WEB_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${VANTREL_WEB_PREFIX})
    # Emscripten's sysroot has an SDL2 package of its own that asks for its port: ours, by name.
    set(SDL2_DIR ${VANTREL_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "" FORCE)
    set(SDL2_mixer_DIR ${VANTREL_WEB_PREFIX}/lib/cmake/SDL2_mixer CACHE PATH "" FORCE)
    find_package(SDL2 CONFIG QUIET)
    find_package(SDL2_mixer CONFIG QUIET)
    if(TARGET SDL2_mixer::SDL2_mixer-static AND NOT TARGET SDL2_mixer::SDL2_mixer)
      add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
      set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
    endif()
  endif()
endmacro()

# vantrel_web_page(<target>): links the game as the page loads it: vantrel.js + vantrel.wasm + vantrel.data
# (the assets under /assets), the runtime's FS for the page's script (IDBFS at /data, the recording).
function(vantrel_web_page target)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    -sALLOW_MEMORY_GROWTH=1
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=1
    # What SDL2's browser code calls in emscripten's JS library (its port would pull them in); a file,
    # as the names start with '$'.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/WebSdlJs.json)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Stand-ins for the POSIX calls emscripten's C library lacks (the simulator's wait).
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/web/Unsupported.cpp)
endfunction()
