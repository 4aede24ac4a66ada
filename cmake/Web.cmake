# The WebAssembly build with emscripten (emcmake cmake), included from CMakeLists.txt when EMSCRIPTEN.
#
# The headless part: the game without SDL2 (-DVANTREL_SDL=OFF) and the unit tests, run under node.
# Emscripten's toolchain hides the host's /usr/include, where RapidJSON's and stb's headers are, so only
# those headers are copied into a folder of this build's own (copying the whole folder would bring the
# host's C library headers in over emscripten's).

# The game's source folder, also when it is built as part of a larger project.
get_filename_component(VANTREL_WEB_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# Where the host's header-only libraries are; VANTREL_HOST_INCLUDE=/usr/include by default.
set(VANTREL_HOST_INCLUDE /usr/include CACHE PATH "Host folder holding rapidjson/ and stb/")
set(VANTREL_WEB_HEADERS ${CMAKE_CURRENT_BINARY_DIR}/host-headers)
if(NOT RAPIDJSON_INCLUDE)
  if(NOT EXISTS ${VANTREL_HOST_INCLUDE}/rapidjson/document.h)
    message(FATAL_ERROR "RapidJSON's headers are not in ${VANTREL_HOST_INCLUDE}/rapidjson (set VANTREL_HOST_INCLUDE)")
  endif()
  file(COPY ${VANTREL_HOST_INCLUDE}/rapidjson DESTINATION ${VANTREL_WEB_HEADERS}/rapidjson-include)
  set(RAPIDJSON_INCLUDE ${VANTREL_WEB_HEADERS}/rapidjson-include CACHE PATH "" FORCE)
endif()
if(NOT STB_INCLUDE)
  foreach(header stb_image.h stb_image_write.h)
    if(NOT EXISTS ${VANTREL_HOST_INCLUDE}/stb/${header})
      message(FATAL_ERROR "${header} is not in ${VANTREL_HOST_INCLUDE}/stb (set VANTREL_HOST_INCLUDE)")
    endif()
    file(COPY ${VANTREL_HOST_INCLUDE}/stb/${header} DESTINATION ${VANTREL_WEB_HEADERS}/stb-include)
  endforeach()
  set(STB_INCLUDE ${VANTREL_WEB_HEADERS}/stb-include CACHE PATH "" FORCE)
endif()

# A headless program runs under node on the host's files (NODERAWFS), grows its heap as it needs and
# exits with main's status. Node 20 needs its fetch off to run emscripten 3.1's output.
set(VANTREL_WEB_HEADLESS_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
set(VANTREL_WEB_NODE node --no-experimental-fetch)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WEB_NODE})

# Makes `target` a headless program for node, with stand-ins for the POSIX calls emscripten lacks.
function(vantrel_web_headless target)
  target_link_options(${target} PRIVATE ${VANTREL_WEB_HEADLESS_LINK_OPTIONS})
  target_sources(${target} PRIVATE ${VANTREL_WEB_ROOT}/app/web/Unsupported.cpp)
endfunction()

# GoogleTest from the Debian source package (libgtest-dev's /usr/src/googletest), built for wasm here.
set(VANTREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the wasm tests")
function(vantrel_web_gtest)
  if(NOT EXISTS ${VANTREL_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${VANTREL_GTEST_SOURCE} (libgtest-dev)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # No threads in a headless wasm program.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${VANTREL_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not our code: its warnings are not ours to fix.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endfunction()

# The wasm build's own tests beside the unit tests: the same scripts run natively and under node give the
# same trace, byte for byte. VANTREL_NATIVE_BINARY is the host build's vantrel (scripts/wasm-test.sh
# passes build/vantrel); without it the test is not registered.
set(VANTREL_NATIVE_BINARY "" CACHE FILEPATH "The host build's vantrel, for the trace identity test")
function(vantrel_web_tests)
  if(NOT VANTREL_NATIVE_BINARY)
    return()
  endif()
  add_test(NAME native_wasm_traces
    COMMAND ${VANTREL_WEB_ROOT}/tests/scripts/wasm_trace_test.sh ${VANTREL_NATIVE_BINARY}
      $<TARGET_FILE:vantrel> ${VANTREL_WEB_ROOT})
  set_tests_properties(native_wasm_traces PROPERTIES TIMEOUT 600)
endfunction()
