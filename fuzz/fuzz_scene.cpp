/*
 * Takes one scene file through reading, playback, dumping and validation in a single call. The
 * tree and the JSON values live in an inner block, so they are gone before the autorelease pool is
 * cleared at the end.
 */
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/WidgetDump.h"

// The input is a scene file: it is read, its tree built and dumped, its timeline played, and it is
// validated as check-assets would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("x.csb", data, size);
    // Each input reuses the name x.csb, so a scene cached from the last one must not answer for
    // it.
    engine::ui::SceneReader::purgeCache();
    {
        engine::RefPtr<engine::Node> root(engine::ui::SceneReader::createNode("x.csb"));
        engine::ui::ActionTimeline* timeline = engine::ui::SceneReader::createTimeline("x.csb");
        root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
        for (int i = 0; i < 4; ++i) timeline->step(0.7f);
        timeline->gotoFrameAndPlay(3, 1, false);
        timeline->step(1.0f);
        if (auto* list = dynamic_cast<engine::ui::ListView*>(root->findDescendantByName("list")))
            list->scrollToItem(1);
        // Declared before widgets because the dumped values live in its allocator, which must
        // outlast them.
        rapidjson::Document doc;
        rapidjson::Value widgets(rapidjson::kObjectType);
        engine::ui::dumpWidgets(root.get(), widgets, doc.GetAllocator());
        root->stopAllActions();
        std::vector<std::string> faults;
        engine::ui::validateSceneFile("x.csb", faults);
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
