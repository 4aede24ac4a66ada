// The application entry that SDL's Android activity calls. It runs the desktop command line with the
// phone's places: assets read from inside the package, the player's settings in the app's own storage.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime/SdlFiles.h"

// app/main.cpp's main, renamed for this build (see CMakeLists.txt).
int vantrelMain(int argc, char** argv);

extern "C" int SDL_main(int argc, char* argv[]) {
    engine::installSdlFileBackend();
    // The package's assets folder is the asset root ("CSV/GameObj.csv" at its top).
    setenv("VANTREL_ASSETS", ".", 1);
    std::vector<std::string> args;
    args.push_back(argc > 0 && argv[0] ? argv[0] : "vantrel");
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    const std::string storage = engine::sdlInternalStoragePath();
    if (!storage.empty()) {
        args.push_back("--data-dir");
        args.push_back(storage);
    }
    std::vector<char*> ptrs;
    for (std::string& a : args) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    return vantrelMain(static_cast<int>(args.size()), ptrs.data());
}
