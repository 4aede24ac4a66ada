#pragma once

#include <string>

namespace engine {

// Reads the game's files through SDL's file streams (FileUtils' backend): on a phone they reach into
// the app package, where the assets are no plain files; elsewhere they read plain files as before.
// Only builds with SDL2 have it (VANTREL_HAVE_SDL).
void installSdlFileBackend();

// The path to hand to SDL's file streams: without a leading "./", which a phone's app package does not
// know (the asset root "." is its top).
std::string sdlStreamPath(const std::string& path);

// The folder where a phone app keeps its own data (the settings store's home there); "" where there is
// no such folder (a desk).
std::string sdlInternalStoragePath();

}  // namespace engine
