/*
 * Creates level records owned by the autorelease pool until someone retains them.
 */
#include "LevelJsonData.h"

LevelJsonData* LevelJsonData::createData() {
    auto* data = new LevelJsonData();
    data->autorelease();
    return data;
}
