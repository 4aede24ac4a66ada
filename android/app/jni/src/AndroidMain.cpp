// The application entry that SDL's Android activity calls. It runs the desktop command line with the
// phone's places: assets read from inside the package, the player's settings in the app's own storage.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime/SdlFiles.h"
#include "engine/runtime/SdlLog.h"

// app/main.cpp's main, renamed for this build (see CMakeLists.txt).
int vantrelMain(int argc, char** argv);

extern "C" int SDL_main(int argc, char* argv[]) {
    // Nobody reads a phone app's stderr: the log goes to logcat.
    engine::sendLogToSdl();
    engine::installSdlFileBackend();
    // The package's assets folder is the asset root ("CSV/GameObj.csv" at its top). It stays "." through
    // start-up: SDL opens a relative path inside the package, an absolute one on the file system.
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
