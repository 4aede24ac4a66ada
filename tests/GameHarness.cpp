#include "GameHarness.h"

#include <unistd.h>

#include <stdexcept>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameLayer.h"
#include "GameObjData.h"
#include "GameRunner.h"
#include "GameScene.h"
#include "Options.h"
#include "TestSupport.h"
#include "VantrelApp.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"

namespace {
VantrelApp* app = nullptr;
}  // namespace

std::string fixture(const std::string& folder, const std::string& name) {
    return std::string(VANTREL_FIXTURES) + "/" + folder + "/" + name + (folder == "csv" ? ".csv" : ".json");
}

Cells cellsWhere(const std::function<bool(int, int)>& pred) {
    auto* db = DBSystem::getInstance();
    Cells out;
    for (int r = 0; r < db->rows; ++r)
        for (int c = 0; c < db->cols; ++c)
            if (pred(r, c)) out.insert({r, c});
    return out;
}

Cells markedCells() {
    auto* db = DBSystem::getInstance();
    return cellsWhere([db](int r, int c) { return Board::stateOf(db->cell(db->objGrid, r, c)) == 2; });
}

std::string GameHarness::makeAssetRoot(const std::map<int, std::string>& levels,
                                       const std::map<std::string, std::string>& csv) {
    std::string root = testsupport::makeTempDir("assets");
    const std::string shipped = VANTREL_ASSETS;
    for (const char* dir : {"OBJ", "SUB", "FX", "start_page_interface_images", "CSBFILE", "fonts",
                            "ui_images", "main_top_tool_bar_interface_images", "levels_interface_images"}) {
        std::string from = shipped + "/" + dir, to = root + "/" + dir;
        if (::symlink(from.c_str(), to.c_str()) != 0) throw std::runtime_error("symlink " + to);
    }
    testsupport::runCommand("mkdir -p '" + root + "/CSV'");
    for (const char* table : {"GameObj.csv", "GameSub.csv", "GameTop.csv", "ScoreSettlement.csv"}) {
        auto it = csv.find(table);
        const std::string from = it != csv.end() ? it->second : shipped + "/CSV/" + table;
        testsupport::writeFile(root + "/CSV/" + table, testsupport::readFile(from));
    }
    std::string levelDir = root + "/Level";
    testsupport::runCommand("mkdir -p '" + levelDir + "'");
    for (const auto& [n, path] : levels)
        testsupport::writeFile(levelDir + "/" + std::to_string(n) + ".json", testsupport::readFile(path));
    return root;
}

GameHarness::GameHarness(const std::string& assetRoot, uint64_t seed) {
    Options opts;
    opts.assets = assetRoot;
    opts.seed = seed;
    opts.dataDir = testsupport::makeTempDir("data");
    GameObjData::getInstance()->resetForTesting();
    prepareEngine(opts, true);
    app = new VantrelApp();
    app->onLaunch();
    engine::NotificationCenter::getInstance()->setMonitor(
        [this](const std::string& name, const engine::Payload& p) {
            Event e{name, ""};
            if (p.kind() == engine::Payload::Kind::Integer)
                e.payload = std::to_string(static_cast<long long>(p.asInteger()));
            if (p.kind() == engine::Payload::Kind::Text && p.asText()) e.payload = p.asText();
            events_.push_back(e);
        });
}

GameHarness::~GameHarness() {
    engine::NotificationCenter::getInstance()->setMonitor(nullptr);
    engine::TouchDispatcher::getInstance()->touchCancelled();
    DBSystem::getInstance()->running = false;
    shutdownGame();
    delete app;
    app = nullptr;
}

void GameHarness::startLevel(int level) {
    startLevelDirectly(level);
}

void GameHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->step(1.0f / 60.0f);
}

bool GameHarness::runUntilStill(int maxFrames) {
    int still = 0;
    for (int i = 0; i < maxFrames; ++i) {
        step();
        still = boardIsStill() ? still + 1 : 0;
        if (still >= 3) return true;
    }
    return false;
}

void GameHarness::swap(int r1, int c1, int r2, int c2) {
    auto* db = DBSystem::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    touch->touchBegan(db->getPosByRowCol(r1, c1));
    touch->touchMoved(db->getPosByRowCol(r2, c2));
    touch->touchEnded(db->getPosByRowCol(r2, c2));
}

void GameHarness::touchDown(int row, int col) {
    auto* touch = engine::TouchDispatcher::getInstance();
    auto p = DBSystem::getInstance()->getPosByRowCol(row, col);
    touch->touchBegan(p);
    touch->touchEnded(p);
}

int64_t GameHarness::piece(int row, int col) const {
    auto* db = DBSystem::getInstance();
    return db->cell(db->objGrid, row, col);
}

std::string GameHarness::keyAt(int row, int col) const {
    return Board::keyOf(piece(row, col));
}

int GameHarness::stateOf(int64_t e) const {
    return Board::stateOf(e);
}

int GameHarness::count(const std::string& name, const std::string& payload) const {
    int n = 0;
    for (const Event& e : events_) n += (e.name == name && e.payload == payload);
    return n;
}

int GameHarness::count(const std::string& name) const {
    int n = 0;
    for (const Event& e : events_) n += (e.name == name);
    return n;
}
