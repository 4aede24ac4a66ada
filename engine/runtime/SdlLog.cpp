#include "engine/runtime/SdlLog.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

void sendLogToSdl() {
    // "%s": a line is text, never a format.
    setLogOutput([](const std::string& line) { SDL_Log("%s", line.c_str()); });
}

}  // namespace engine
