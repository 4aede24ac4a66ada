#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Skips a test that starts programs where none can start.
#define SKIP_WITHOUT_PROGRAMS()           \
    if (!testsupport::canStartPrograms()) \
    GTEST_SKIP() << "starts programs, which cannot start here (wasm under node)"

// Shared helpers of the test programs.
namespace testsupport {

// A fresh, empty directory under the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir& operator=(TempDir&&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
// Removes everything inside `dir`, keeping the folder.
void emptyDir(const std::string& dir);
void writeFile(const std::string& path, const std::string& text);
// Runs a shell command; returns its exit status and fills `output` with stdout (and stderr when asked).
int runCommand(const std::string& command, std::string* output = nullptr);
// Whether this test program can start others (a shell, the game's binary): not under wasm, whose
// runtime in node has no processes.
bool canStartPrograms();
// Whether a program of that name is on the PATH (tests that need one skip without it).
bool haveTool(const std::string& name);
// Bytes the heap has handed out and not taken back; 0 where the allocator does not say (a sanitizer's).
size_t heapInUse();
// FNV-1a, 64 bits.
uint64_t fnv1a64(const std::string& bytes);

// Puts every process-wide singleton (the game's too, in the programs that link it), the engine's caches
// and the log back as at first use: the running scene torn down, no action, call-back, observer or touch
// left, the asset root ".", the settings store dropped unsaved.
void resetAll();

// A test that ends with resetAll(), while its members still live: the scene's call-backs may point into
// them. A fixture with its own TearDown calls this one last; one that holds a GameHarness lets it go first.
class Test : public ::testing::Test {
protected:
    void TearDown() override { resetAll(); }
};

}  // namespace testsupport
