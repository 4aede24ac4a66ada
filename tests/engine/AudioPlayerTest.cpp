// The background music player: its state and the changes it reports, with and without a sound backend,
// and which file a track name plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/services/FileUtils.h"

namespace fs = std::filesystem;
using engine::AudioPlayer;

namespace {

// Records what the player asks of the device.
class FakeBackend : public engine::AudioBackend {
public:
    explicit FakeBackend(std::vector<std::string>* calls) : calls_(calls) {}
    bool play(const std::string& fullPath, bool loop) override {
        calls_->push_back("play " + fs::path(fullPath).filename().string() + (loop ? " loop" : ""));
        return true;
    }
    void stop() override { calls_->push_back("stop"); }
    void pause() override { calls_->push_back("pause"); }
    void resume() override { calls_->push_back("resume"); }

private:
    std::vector<std::string>* calls_;
};

class AudioPlayerTest : public testsupport::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ + "/Audio");
        files_ = engine::FileUtils::getInstance();
        files_->setAssetRoot(root_);
        player_->setBackend(nullptr);
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
        AudioPlayer::setObserver([this](const char* what, const std::string& file) {
            reported_.push_back(std::string(what) + " " + file);
        });
    }
    void ship(const std::string& name) {
        fs::create_directories(fs::path(root_ + "/" + name).parent_path());
        testsupport::writeFile(root_ + "/" + name, "sound");
    }

    testsupport::TempDir tmp_{"audio"};
    const std::string root_ = tmp_.path();
    engine::FileUtils* files_ = nullptr;
    AudioPlayer* player_ = AudioPlayer::getInstance();
    std::vector<std::string> reported_, logs_;
    std::vector<std::string> calls;
};

TEST_F(AudioPlayerTest, AnAbsentContainerPlaysTheOggThenTheWavOfTheSameName) {
    struct Case {
        std::vector<std::string> shipped;
        std::string plays;  // file name found for "Audio/bgm.wma", "" for none
    };
    const Case cases[] = {
        {{"Audio/bgm.wma", "Audio/bgm.ogg"}, "bgm.wma"},  // the named file wins when it exists
        {{"Audio/bgm.ogg", "Audio/bgm.wav"}, "bgm.ogg"},
        {{"Audio/bgm.wav"}, "bgm.wav"},
        {{"Audio/other.ogg", "bgm.ogg"}, ""},  // same stem elsewhere or another stem: no match
    };
    for (const Case& c : cases) {
        fs::remove_all(root_);
        fs::create_directories(root_ + "/Audio");
        for (const auto& f : c.shipped) ship(f);
        const std::string full = files_->fullPathForSound("Audio/bgm.wma");
        EXPECT_EQ(full.empty() ? "" : fs::path(full).filename().string(), c.plays) << c.shipped.front();
    }
    ship("Audio/x.y/track");  // a dot in a folder is no extension
    EXPECT_EQ(fs::path(files_->fullPathForSound("Audio/x.y/track")).filename(), "track");
    ship("Audio/x.y/plain.ogg");
    EXPECT_EQ(fs::path(files_->fullPathForSound("Audio/x.y/plain")).filename(), "plain.ogg");
}

// Every request in turn, with the state after it and what is reported; the same with a device and
// without one (headless), where the device sees exactly the requests that changed something.
TEST_F(AudioPlayerTest, StateAndReportsFollowEachRequestWithAndWithoutADevice) {
    ship("Audio/bgm.ogg");
    struct Step {
        const char* request;
        bool playing, paused;
        const char* reported;  // "" when the request changes nothing
        const char* device;    // what the backend is asked, "" for nothing
    };
    const Step steps[] = {
        {"resume", false, false, "", ""},  // nothing to resume
        {"pause", false, false, "", ""},
        {"stop", false, false, "", ""},
        {"play", true, false, "play Audio/bgm.wma", "stop,play bgm.ogg loop"},
        {"pause", false, true, "pause Audio/bgm.wma", "pause"},
        {"pause", false, true, "", ""},
        {"resume", true, false, "resume Audio/bgm.wma", "resume"},
        {"play", true, false, "play Audio/bgm.wma", "stop,play bgm.ogg loop"},  // starts over
        {"stop", false, false, "stop Audio/bgm.wma", "stop"},
        {"resume", false, false, "", ""},
    };
    for (bool device : {false, true}) {
        player_->setBackend(device ? std::make_unique<FakeBackend>(&calls) : nullptr);
        calls.clear();
        for (const Step& s : steps) {
            reported_.clear();
            calls.clear();
            const std::string r = s.request;
            if (r == "play") player_->playBackgroundMusic("Audio/bgm.wma", true);
            if (r == "stop") player_->stopBackgroundMusic();
            if (r == "pause") player_->pauseBackgroundMusic();
            if (r == "resume") player_->resumeBackgroundMusic();
            const std::string where = std::string(device ? "device, " : "silent, ") + s.request;
            EXPECT_EQ(player_->isBackgroundMusicPlaying(), s.playing) << where;
            EXPECT_EQ(player_->isBackgroundMusicPaused(), s.paused) << where;
            EXPECT_EQ(player_->currentTrack(), s.playing || s.paused ? "Audio/bgm.wma" : "") << where;
            EXPECT_EQ(reported_.empty() ? "" : reported_.front(), s.reported) << where;
            EXPECT_LE(reported_.size(), 1u) << where;
            std::string asked;
            for (const auto& c : calls) asked += (asked.empty() ? "" : ",") + c;
            if (device) {
                EXPECT_EQ(asked, s.device) << where;
            }
        }
    }
    EXPECT_TRUE(logs_.empty());
}

TEST_F(AudioPlayerTest, AMissingTrackPlaysNothingWithOneLogLineAndStopsTheOneBefore) {
    ship("Audio/bgm.ogg");
    player_->setBackend(std::make_unique<FakeBackend>(&calls));
    player_->playBackgroundMusic("Audio/bgm.wma", true);
    reported_.clear();
    calls.clear();

    player_->playBackgroundMusic("Audio/none.wma", true);
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    EXPECT_FALSE(player_->isBackgroundMusicPaused());
    EXPECT_EQ(player_->currentTrack(), "");
    EXPECT_EQ(reported_, std::vector<std::string>{"stop Audio/bgm.wma"});
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("Audio/none.wma"), std::string::npos) << logs_[0];

    // Nothing was playing: nothing to report but the log line.
    reported_.clear();
    player_->playBackgroundMusic("Audio/none.wma", true);
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(logs_.size(), 2u);
}

}  // namespace
