/*
 * Supplies the tests with temporary folders, file and shell helpers, a heap reading and a reset of
 * the engine's process-wide state. TempDir ties a folder to an object's lifetime, while resetAll()
 * clears the singletons that would otherwise carry one test's state into the next. Its order
 * matters: callbacks are cut off first and the autorelease pool is emptied last.
 */
#include "TestSupport.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/actions/ActionManager.h"
#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Texture.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Scheduler.h"
#include "engine/skeleton/SkeletonData.h"

#ifdef VANTREL_TESTS_WITH_GAME
#include "GameRunner.h"
#endif

namespace testsupport {

TempDir::TempDir(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    std::string buf = std::string(base && *base ? base : "/tmp") + "/vantrel-" + tag + "-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the writable buffer; with TMPDIR unset or
    // empty, the tag "data" gives a folder starting with /tmp/vantrel-data-.
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + buf);
    path_ = buf;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // Errors are dropped because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void emptyDir(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
}

bool canStartPrograms() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

bool haveTool(const std::string& name) {
    // The shell's own lookup exits with 0 when the name is found; a shell that cannot start gives
    // -1 and so counts as not found.
    return runCommand("command -v '" + name + "' >/dev/null 2>&1") == 0;
}

size_t heapInUse() {
#ifdef __EMSCRIPTEN__
    // Its C library has only the older call, whose int fields are wide enough for a wasm32 heap.
    return static_cast<size_t>(mallinfo().uordblks);
#else
    return mallinfo2().uordblks;
#endif
}

// Reads standard output to its end before pclose(), so the command cannot stall on a full pipe,
// even when the caller wants no output. Returns the exit code, or -1 when the shell cannot start
// or does not exit normally.
int runCommand(const std::string& command, std::string* output) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    std::string out;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void resetAll() {
    // Whatever may call into the test first: the teardown below must not reach it.
    engine::NotificationCenter::getInstance()->resetForTesting();
    engine::AudioPlayer::getInstance()->resetForTesting();
    engine::TouchDispatcher::getInstance()->resetForTesting();
    engine::ui::ActionTimeline::setRangeEndObserver(nullptr);
    engine::setLogSink(nullptr);
    engine::setLogToStderr(true);
#ifdef VANTREL_TESTS_WITH_GAME
    resetGameSingletons();
#endif
    // The scene and its nodes go, their actions and touch listeners with them.
    engine::Director::getInstance()->resetForTesting();
    engine::ActionManager::getInstance()->resetForTesting();
    engine::Scheduler::getInstance()->resetForTesting();
    // The caches are emptied so that the next test reads its own files, even under names used
    // before.
    engine::ui::SceneReader::purgeCache();
    engine::SkeletonData::purgeCache();
    engine::BitmapFont::purgeCache();
    engine::TextureCache::getInstance()->resetForTesting();
    engine::FileUtils::getInstance()->resetForTesting();
    engine::SettingsStore::resetForTesting();
    // Last: whatever went above may have been autoreleased.
    engine::AutoreleasePool::getInstance()->resetForTesting();
}

uint64_t fnv1a64(const std::string& bytes) {
    return engine::fnv1a64(bytes);
}

}  // namespace testsupport
