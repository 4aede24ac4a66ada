#pragma once

#include <memory>

#include "engine/runtime/AudioPlayer.h"

namespace engine {

// Background music through SDL_mixer. nullptr, with one log line, when no sound device can be opened
// (the player then stays silent). Only builds with SDL_mixer have it (VANTREL_HAVE_SDL_MIXER).
std::unique_ptr<AudioBackend> createSdlMixerBackend();

}  // namespace engine
