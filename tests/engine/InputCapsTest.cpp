// What the engine refuses to read: files that are not regular files, files over the cap of their kind,
// and images that would take the decoded images past their budget. Each refusal is one line naming the
// file and the cap, and reads as a missing file would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileUtils.h"

namespace {

using engine::FileKind;
using engine::FileUtils;

constexpr size_t kKiB = 1024, kMiB = 1024 * 1024;

class InputCapsTest : public testsupport::Test {
protected:
    void SetUp() override {
        engine::TextureCache::getInstance()->removeAll();
        engine::AutoreleasePool::getInstance()->clear();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    // A file of `size` bytes that takes no room on disk.
    std::string sparse(const std::string& name, size_t size) {
        const std::string path = dir / name;
        testsupport::writeFile(path, "");
        std::filesystem::resize_file(path, size);
        return path;
    }
    // A PNG's signature and header alone: enough for its size to be read, not for its pixels.
    std::string pngHeader(const std::string& name, uint32_t w, uint32_t h) {
        std::string b = "\x89PNG\r\n\x1a\n";
        b += std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
        b += std::string("\x08\x06\0\0\0", 5);
        b += std::string("\0\0\0\0", 4);  // the checksum, which a header read does not check
        testsupport::writeFile(dir / name, b);
        return dir / name;
    }

    testsupport::TempDir dir{"caps"};
    std::vector<std::string> logs;
};

TEST_F(InputCapsTest, RefusesWhatIsNotARegularFileAndWhatIsOverItsKindsCap) {
    const std::string fifo = dir / "report.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.csv");
    const char* const notRegular = "is not a regular file";
    struct Case {
        std::string path;
        FileKind kind;
        const char* fault;
    };
    std::vector<Case> cases = {
        // Read without end (/dev/zero) or waited on for ever (a FIFO without a writer).
        {"/dev/zero", FileKind::ByName, notRegular},
        {dir / "folder.csv", FileKind::ByName, notRegular},
        // One byte over each cap; the extension gives the kind unless the reader names it.
        {sparse("big.png", 16 * kMiB + 1), FileKind::ByName, "over the 16 MiB cap of images"},
        {sparse("big.csb", 2 * kMiB + 1), FileKind::ByName, "over the 2 MiB cap of scene files"},
        {sparse("big.csv", 256 * kKiB + 1), FileKind::ByName, "over the 256 KiB cap of CSV tables"},
        {sparse("big.fnt", 1 * kMiB + 1), FileKind::ByName, "over the 1 MiB cap of fonts"},
        {sparse("big.atlas", 1 * kMiB + 1), FileKind::ByName, "over the 1 MiB cap of skeletons"},
        {sparse("1.json", 256 * kKiB + 1), FileKind::Level, "over the 256 KiB cap of level files"},
        {sparse("skeleton.json", 1 * kMiB + 1), FileKind::Skeleton, "over the 1 MiB cap of skeletons"},
        {sparse("all.json", 256 * kMiB + 1), FileKind::ByName, "over the 256 MiB cap of files"},
    };
    // Node's file system, under wasm, makes a plain file of it.
    if (std::filesystem::is_fifo(fifo))
        cases.push_back({fifo, FileKind::ByName, notRegular});
    else
        std::printf("no FIFO on this file system: that case is skipped\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        logs.clear();
        std::string out = "stale";
        EXPECT_FALSE(FileUtils::readWholeFile(c.path, out, c.kind));
        EXPECT_TRUE(out.empty());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("file: " + c.path + " ", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];

        // A reader that words the fault in its own line gets it instead of the log.
        std::string fault;
        EXPECT_FALSE(FileUtils::readWholeFile(c.path, out, c.kind, &fault));
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_EQ(logs.size(), 1u);
    }

    // At the cap a file is read whole; a missing one is false without a line, as before.
    logs.clear();
    std::string out;
    EXPECT_TRUE(FileUtils::readWholeFile(sparse("at_cap.csb", 2 * kMiB), out));
    EXPECT_EQ(out.size(), 2 * kMiB);
    EXPECT_FALSE(FileUtils::readWholeFile(dir / "none.csb", out));
    EXPECT_TRUE(logs.empty());
}

TEST_F(InputCapsTest, ImagesPastTheSideOrTheDecodedBudgetAreNotLoaded) {
    auto* cache = engine::TextureCache::getInstance();
    const struct {
        std::string path;
        const char* fault;
    } cases[] = {
        {pngHeader("wide.png", 8193, 16), "claims 8193 x 16 pixels"},
        // 261 bytes of file once cost half a gigabyte.
        {pngHeader("square.png", 8192, 8192),
         "is 8192 x 8192 pixels, 256 MiB decoded, past the 128 MiB budget"},
        {sparse("heavy.png", 16 * kMiB + 1), "over the 16 MiB cap of images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        logs.clear();
        EXPECT_EQ(cache->addImage(c.path), nullptr);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("image: " + c.path + " ", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];
        // What uses it goes on as with a missing image.
        engine::Sprite* sprite = engine::Sprite::create(c.path);
        EXPECT_EQ(sprite->getTexture(), nullptr);
    }

    // The budget is of all images together, and an image that goes gives its share back. The second
    // one alone would fit; after the first it would not.
    const std::string first = pngHeader("first.png", 4096, 4096);
    const std::string second = pngHeader("second.png", 4096, 4097);
    const size_t before = engine::Texture::decodedBytes();
    logs.clear();
    ASSERT_NE(cache->addImage(first), nullptr);
    EXPECT_EQ(engine::Texture::decodedBytes(), before + 64 * kMiB);
    EXPECT_EQ(cache->addImage(second), nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(second), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("MiB in use"), std::string::npos) << logs[0];
    cache->removeAll();
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(engine::Texture::decodedBytes(), before);
    EXPECT_NE(cache->addImage(second), nullptr);
}

}  // namespace

// The simulator's lookups: a name once found is remembered until the root or the search paths change, and
// one that was not found is looked up again.
TEST_F(InputCapsTest, RememberedLookupsFollowTheRootAndTheSearchPaths) {
    const testsupport::TempDir a("remember-a"), b("remember-b");
    std::filesystem::create_directories(a / "sub");
    testsupport::writeFile(a / "x.txt", "x");
    testsupport::writeFile(b / "x.txt", "x");
    auto* files = engine::FileUtils::getInstance();
    files->rememberFoundFiles(true);
    files->setAssetRoot(a.path());
    EXPECT_EQ(files->fullPathForFilename("x.txt"), a.path() + "/x.txt");
    EXPECT_EQ(files->fullPathForFilename("y.txt"), "");
    testsupport::writeFile(a / "y.txt", "y");
    EXPECT_EQ(files->fullPathForFilename("y.txt"), a.path() + "/y.txt");
    testsupport::writeFile(a / "sub/x.txt", "x");
    files->addSearchPath("sub");
    EXPECT_EQ(files->fullPathForFilename("x.txt"), a.path() + "/sub/x.txt");
    files->setAssetRoot(b.path());
    EXPECT_EQ(files->fullPathForFilename("x.txt"), b.path() + "/x.txt");
    files->resetForTesting();
}
