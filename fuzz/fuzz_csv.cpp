/*
 * Offers the input as an object table, first cell by cell through HCSVFile, then to GameObjData
 * after a reset.
 */
#include "FuzzSupport.h"
#include "GameObjData.h"
#include "HCSVFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("CSV/GameObj.csv", data, size);
    HCSVFile reader(",");
    if (reader.openFile("CSV/GameObj.csv")) {
        // Both bounds are inclusive: with getRows() at 2, rows 0, 1 and 2 are asked for.
        for (int r = 0; r <= reader.getRows(); ++r)
            for (int c = 0; c <= reader.getCols(); ++c)
                reader.getData(static_cast<unsigned>(r), static_cast<unsigned>(c));
    }
    GameObjData::getInstance()->resetForTesting();
    GameObjData::getInstance()->InitObjData();
    endFuzzInput();
    return 0;
}
