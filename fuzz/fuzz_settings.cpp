#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/runtime/SettingsStore.h"

namespace {
// Files moved aside and temporary files of this input: the next input starts from its own file alone.
void removeLeftovers() {
    if (DIR* d = ::opendir(fuzzRoot().c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, "settings.", 9) == 0)
                ::unlink((fuzzRoot() + "/" + e->d_name).c_str());
        ::closedir(d);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("settings.json", data, size);
    {
        engine::SettingsStore store(fuzzRoot());
        store.getBoolForKey("FIRSTSETMUSIC", true);
        store.getIntegerForKey("LEVEL_HIGH_SCORE1", 0);
        double number = 0;
        store.numberForKey("LEVEL_HIGH_SCORE1", number);
        // Every value goes back as it was read: the file written must read back whole.
        store.setIntegerForKey("FUZZ", 1);
        engine::SettingsStore again(fuzzRoot());
        if (again.getIntegerForKey("FUZZ", 0) != 1) std::abort();
    }
    removeLeftovers();
    endFuzzInput();
    return 0;
}
