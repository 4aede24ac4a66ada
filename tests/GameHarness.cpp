/*
 * Builds an asset root from fixture files or drawn boards, launches the game on it and drives it
 * frame by frame. A drawn board goes through textLevel() and makeAssetRootFromText() to
 * makeAssetRoot(), whose path the constructor passes to prepareEngine(). After that, touches enter
 * through TouchDispatcher, time moves by Director steps, and results are read from DBSystem's grid
 * or from the recorded events. The game lives in process-wide singletons, so one harness must be
 * destroyed before the next is made.
 */
#include "GameHarness.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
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

DBSystem* db() {
    return DBSystem::getInstance();
}

std::string fixture(const std::string& folder, const std::string& name) {
    return std::string(VANTREL_FIXTURES) + "/" + folder + "/" + name + (folder == "csv" ? ".csv" : ".json");
}

std::string textLevel(const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        cells.emplace_back();
        for (std::string cell; in >> cell;) cells.back().push_back(cell);
    }
    const size_t height = cells.size(), width = height ? cells[0].size() : 0;
    // Writes one grid as a JSON array of row arrays. A comma goes before each element but the
    // first, and keys are put in unescaped, so they must hold no quote or backslash.
    auto layer = [&](auto field) {
        std::string out = "[";
        for (size_t r = 0; r < height; ++r) {
            out += r ? ",[" : "[";
            for (size_t c = 0; c < cells[r].size(); ++c)
                out += (c ? ",\"" : "\"") + field(cells[r][c]) + "\"";
            out += "]";
        }
        return out + "]";
    };
    auto split = [](const std::string& cell) {
        const size_t slash = cell.find('/');
        return std::make_pair(cell.substr(0, slash),
                              slash == std::string::npos ? "" : cell.substr(slash + 1));
    };
    // "A/L" becomes the piece "A#0#0#0#", the tile "S#0#0#" and the overlay "L#0#0#"; "X" becomes
    // "@#0#0#0#", "X#0#0#" and "@#0#0#".
    const std::string pieces = layer([&](const std::string& c) {
        const std::string key = split(c).first;
        return (key == "X" ? "@" : key) + "#0#0#0#";
    });
    const std::string tiles = layer(
        [&](const std::string& c) { return (split(c).first == "X" ? "X" : "S") + std::string("#0#0#"); });
    const std::string overlays = layer([&](const std::string& c) {
        const std::string top = split(c).second;
        return (top.empty() ? "@" : top) + "#0#0#";
    });
    return R"({"name": "text", "Objective": {"levelTpye": 1, "levelCondition": 30, "targetType": 1, "target": 1000},
 "levelMasteryScore1": 1000, "levelMasteryScore2": 2000, "levelMasteryScore3": 3000,
 "board": {"visibleSize": {"height": )" +
           std::to_string(height) + R"(, "width": )" + std::to_string(width) + R"(}, "pieces": )" + pieces +
           R"(, "tiles": )" + tiles + R"(, "subjoin": )" + overlays + R"(}, "gemSpawnChance": {"Q": 100}})";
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
    // Keyed by the paths, not by what the files hold: a fixture rewritten under the same path
    // still gets the root built earlier.
    static std::map<std::pair<std::map<int, std::string>, std::map<std::string, std::string>>,
                    testsupport::TempDir>
        roots;
    const auto known = roots.find({levels, csv});
    if (known != roots.end()) return known->second.path();
    testsupport::TempDir dir("assets");
    std::string root = dir.path();
    const std::string shipped = VANTREL_ASSETS;
    for (const char* sub : {"OBJ", "SUB", "FX", "start_page_interface_images", "CSBFILE", "fonts",
                            "ui_images", "main_top_tool_bar_interface_images", "levels_interface_images"}) {
        std::string from = shipped + "/" + sub, to = root + "/" + sub;
        // Removing the root later deletes these links, not the shipped folders they point to.
        if (::symlink(from.c_str(), to.c_str()) != 0) throw std::runtime_error("symlink " + to);
    }
    std::filesystem::create_directories(root + "/CSV");
    for (const char* table : {"GameObj.csv", "GameSub.csv", "GameTop.csv", "ScoreSettlement.csv"}) {
        auto it = csv.find(table);
        const std::string from = it != csv.end() ? it->second : shipped + "/CSV/" + table;
        testsupport::writeFile(root + "/CSV/" + table, testsupport::readFile(from));
    }
    const std::string levelDir = root + "/Level";
    std::filesystem::create_directories(levelDir);
    for (const auto& [n, path] : levels)
        testsupport::writeFile(levelDir + "/" + std::to_string(n) + ".json", testsupport::readFile(path));
    // Only a finished root enters the map; an exception further up destroys dir and its folder
    // with it. The path was copied to root before dir is moved from.
    roots.emplace(std::make_pair(levels, csv), std::move(dir));
    return root;
}

// Each call writes into a folder of its own, so its paths are new to the map in makeAssetRoot()
// and equal text builds another root.
std::string GameHarness::makeAssetRootFromText(const std::map<int, std::string>& levelJson) {
    static std::vector<testsupport::TempDir> folders;
    folders.emplace_back("levels");
    std::map<int, std::string> paths;
    for (const auto& [n, json] : levelJson) {
        paths[n] = folders.back() / (std::to_string(n) + ".json");
        testsupport::writeFile(paths[n], json);
    }
    return makeAssetRoot(paths);
}

GameHarness::GameHarness(const std::string& assetRoot, uint64_t seed) {
    Options opts;
    opts.assets = assetRoot;
    opts.seed = seed;
    opts.dataDir = dataDir_.path();
    GameObjData::getInstance()->resetForTesting();
    prepareEngine(opts, true);
    app = new VantrelApp();
    app->onLaunch();
    // Set after onLaunch(), so launch events are not recorded. An integer 60 is kept as "60", a
    // text as it is, and other payloads as "".
    engine::NotificationCenter::getInstance()->setMonitor(
        [this](const std::string& name, const engine::Payload& p) {
            Event e{name, ""};
            if (p.kind() == engine::Payload::Kind::Integer)
                e.payload = std::to_string(static_cast<long long>(p.asInteger()));
            if (p.kind() == engine::Payload::Kind::Text && p.asText()) e.payload = p.asText();
            events_.push_back(e);
        });
}

// The monitor goes first because it points at this harness and would record into it during the
// teardown. dataDir_ is removed only after this body, so the data folder still exists while
// shutdownGame() runs.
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
    // The step is fixed rather than taken from the clock: 60 frames advance the game by one second
    // at whatever speed the test runs.
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->step(1.0f / 60.0f);
}

// Three still frames in a row are needed, so a single quiet frame between two moves does not end
// the wait. A board still from frame 10 on returns 12; one still from the start returns 3.
int GameHarness::settle(int maxFrames) {
    int still = 0;
    for (int i = 1; i <= maxFrames; ++i) {
        step();
        still = boardIsStill() ? still + 1 : 0;
        if (still >= 3) return i;
    }
    return -1;
}

void GameHarness::restartLevel(int level) {
    db()->running = false;
    runningGUISystem()->getGameLayer()->exitGameLayer();
    startLevel(level);
    // Cleared last, so that events posted while the level goes down and comes up are dropped too.
    clearEvents();
}

void GameHarness::buildStill(int level) {
    auto* layer = runningGUISystem()->getGameLayer();
    db()->running = false;
    layer->exitGameLayer();
    // Called directly because startLevel() would set the running flag again.
    layer->initGameLayer(level);
    db()->firstSwapped = db()->secondSwapped = -1;
    clearEvents();
}

// Plays a drag from one cell to the other; no frame passes between the touches, so the caller
// steps the game afterwards.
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

// Relies on this event carrying an integer, since std::stoi throws on an empty or non-numeric
// payload.
std::vector<int> GameHarness::scores() const {
    std::vector<int> out;
    for (const Event& e : events_)
        if (e.name == GameEvents::kRemoveObjectAddScore) out.push_back(std::stoi(e.payload));
    return out;
}
