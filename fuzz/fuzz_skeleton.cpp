#include "FuzzSupport.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"

// The input is split at the first NUL byte into the skeleton JSON and the atlas text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t cut = 0;
    while (cut < size && data[cut] != 0) ++cut;
    writeFuzzFile("OBJ/x.json", data, cut);
    writeFuzzFile("OBJ/x.atlas", data + (cut < size ? cut + 1 : size), cut < size ? size - cut - 1 : 0);
    engine::SkeletonData::purgeCache();
    auto* node = engine::SkeletonNode::createWithFiles("OBJ/x.json", "OBJ/x.atlas", 1.0f);
    node->retain();
    node->setAnimation(0, "remove", false);
    node->advance(0.5f);
    node->release();
    endFuzzInput();
    return 0;
}
