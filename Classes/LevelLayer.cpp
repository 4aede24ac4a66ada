#include "LevelLayer.h"

#include <algorithm>
#include <string>

#include "ExitGameLayer.h"
#include "LevelJsonFileLoader.h"
#include "LevelsDataRecord.h"
#include "StartLevelLayer.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

using engine::ui::ListView;
using engine::ui::Widget;

LevelLayer* LevelLayer::createLayer() {
    return engine::createAndInit<LevelLayer>();
}

LevelLayer::~LevelLayer() {
    if (startLevelLayer_) startLevelLayer_->release();
    if (exitGameLayer_) exitGameLayer_->release();
}

bool LevelLayer::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);

    panelBgm_ = dynamic_cast<engine::ui::Layout*>(root_->getChildByName("Panel_bgm"));
    engine::Node* top = panelBgm_ ? panelBgm_->getChildByName("Panel_top") : nullptr;
    btnBack_ = top ? dynamic_cast<engine::ui::Button*>(top->getChildByName("btn_back")) : nullptr;
    if (btnBack_)
        btnBack_->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { exitGame(s, t); });

    listView_ = dynamic_cast<ListView*>(root_->getChildByName("lv_levels"));
    // One line for the file; one that could not be read at all has been reported by the reader.
    if ((!btnBack_ || !listView_) && !root_->getChildren().empty()) {
        std::string missing = btnBack_ ? "" : "button Panel_bgm/Panel_top/btn_back";
        if (!listView_) missing += (missing.empty() ? "" : ", ") + std::string("list view lv_levels");
        engine::log("%s: no %s", kSceneFile, missing.c_str());
    }
    if (!listView_) {
        // The map cannot work without its list; an empty one keeps every caller's path the same.
        listView_ = ListView::create();
        listView_->setName("lv_levels");
        root_->addChild(listView_);
    }
    listView_->addEventListener(
        [this](engine::Ref* s, ListView::EventType t) { selectItemEventCallback(s, t); });
    listView_->addScrollViewEventListener(
        [this](engine::Ref* s, ListView::ScrollEventType t) { selectItemScrollViewEventCallback(s, t); });
    listView_->removeAllItems();

    // Rows scrolled past the list's top would cover the top bar; the list keeps them inside its box.
    listView_->setClippingEnabled(true);

    setVisible(false);

    const float h = engine::Director::getInstance()->getVisibleSize().height;
    startLevelLayer_ = StartLevelLayer::createLayer();
    if (startLevelLayer_) {
        startLevelLayer_->retain();
        startLevelLayer_->setPosition(0, h);
        addChild(startLevelLayer_);
    }
    exitGameLayer_ = ExitGameLayer::createLayer();
    if (exitGameLayer_) {
        exitGameLayer_->retain();
        exitGameLayer_->setPosition(0, h);
        addChild(exitGameLayer_, kExitDialogZOrder);
    }
    return true;
}

int LevelLayer::reloadLayerData() {
    records_.clear();
    listView_->removeAllItems();
    for (int n = 1; n <= kLevelCount; ++n) {
        PASS_LEVEL_DATA_RECORD locked;
        locked.isNullData = true;
        locked.levelId = n;
        LevelsDataRecord* row = LevelsDataRecord::createLayout(locked);
        row->setTouchEnabled(true);
        listView_->pushBackCustomItem(row);
    }
    records_ = LevelDataUtils::getInstance()->getPassLevelRecordVector();
    for (const auto& record : records_) {
        // The store reads levels 1 to 55 only; anything else names no row.
        auto* row =
            dynamic_cast<LevelsDataRecord*>(listView_->getItem(static_cast<size_t>(record.levelId - 1)));
        if (record.levelId >= 1 && row) row->setLevelData(record);
    }
    return static_cast<int>(records_.size());
}

void LevelLayer::scrollRows(int rows) {
    engine::ui::Widget* first = listView_ ? listView_->getItem(0) : nullptr;
    if (!first) return;
    const float row = first->getBoundingBox().size.height + listView_->getItemsMargin();
    listView_->glideBy(static_cast<float>(rows) * row);
}

void LevelLayer::scrollPages(int pages) {
    if (listView_) listView_->glideBy(static_cast<float>(pages) * listView_->getContentSize().height);
}

void LevelLayer::exitGame(engine::Ref*, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    if (exitGameLayer_) exitGameLayer_->showLayer();
}

void LevelLayer::selectItemEventCallback(engine::Ref*, ListView::EventType type) {
    if (type != ListView::EventType::ON_SELECTED_ITEM_END) return;
    const std::vector<PASS_LEVEL_DATA_RECORD> records =
        LevelDataUtils::getInstance()->getPassLevelRecordVector();
    const long passed = static_cast<long>(records.size());
    const long index = listView_->getCurSelectedIndex();
    if (index < 0) return;
    const int level = static_cast<int>(index) + 1;
    levelData_.reset(LevelJsonFileLoader::getInstance()->getJsonData(level));
    // Levels are passed in order, so the first levels up to one past the count are the passed ones and
    // the next. A store with gaps (an edited settings file) still opens every level it shows as passed.
    const bool isPassed =
        std::any_of(records.begin(), records.end(),
                    [level](const PASS_LEVEL_DATA_RECORD& r) { return r.levelId == level; });
    if (index > passed && !isPassed) return;
    // The start dialog fills itself from the record; without one (the loader has logged the file and
    // its fault) there is nothing to show.
    if (!levelData_ || !startLevelLayer_) return;
    startLevelLayer_->reloadLayerData(levelData_.get());
    startLevelLayer_->showLayer();
}

void LevelLayer::selectItemScrollViewEventCallback(engine::Ref*, ListView::ScrollEventType) {}
