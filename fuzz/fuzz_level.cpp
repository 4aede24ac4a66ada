#include "FuzzSupport.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "VariableSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("Level/1.json", data, size);
    LevelJsonFileLoader::getInstance()->getJsonData(1);
    VariableSystem::getInstance()->InitLevelData(1);
    // Whatever was accepted must be indexable as rows x columns.
    VariableSystem::getInstance()->pickSpawnKey();
    endFuzzInput();
    return 0;
}
