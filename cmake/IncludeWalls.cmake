# Compiles one-line files against the include folders that an engine module is built with and checks
# which headers it can reach. Run by CTest: cmake -DCXX=... -DWORK=dir -DCORE=... -P IncludeWalls.cmake,
# where each module variable holds that module's include folders separated by "|".
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

# module | header | expected: "ok" or "missing". The reachable rows prove that the compile itself works,
# so a "missing" row fails for the wall and not for a broken command.
set(cases
  "CORE|engine/core/Ref.h|ok"
  "CORE|engine/scene/Node.h|missing"
  "RENDER|engine/scene/Texture.h|missing"
  "SCENE|engine/services/FileUtils.h|ok"
  "SCENE|engine/runtime/Director.h|missing"
  "SCENE|engine/actions/ActionManager.h|missing"
  "ACTIONS|engine/services/Scheduler.h|missing"
  "RUNTIME|engine/skeleton/SkeletonNode.h|missing"
  "RUNTIME|GameScene.h|missing")

set(n 0)
foreach(row ${cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 module)
  list(GET row 1 header)
  list(GET row 2 expected)
  string(REPLACE "|" ";" dirs "${${module}}")
  set(flags)
  foreach(dir ${dirs})
    list(APPEND flags "-I${dir}")
  endforeach()
  math(EXPR n "${n} + 1")
  set(source ${WORK}/case${n}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got ok)
  elseif(err MATCHES "No such file|file not found")
    set(got missing)
  else()
    set(got "error: ${err}")
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${module} including ${header}: expected ${expected}, got ${got}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include wall case(s) failed")
endif()
