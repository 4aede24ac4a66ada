#pragma once

namespace engine {

// Sends the engine's log lines through SDL_Log, which a phone writes to its system log (logcat), where
// stderr goes nowhere. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
void sendLogToSdl();

}  // namespace engine
