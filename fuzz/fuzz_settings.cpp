#include "FuzzSupport.h"
#include "engine/runtime/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("settings.json", data, size);
    engine::SettingsStore store(fuzzRoot());
    store.getBoolForKey("FIRSTSETMUSIC", true);
    store.getIntegerForKey("LEVEL_HIGH_SCORE1", 0);
    endFuzzInput();
    return 0;
}
