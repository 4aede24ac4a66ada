// The game's music rules: the first-run setting, the level start, and the application's life cycle,
// on the shipped music file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AudioSystem.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/FileUtils.h"

namespace fs = std::filesystem;
using engine::AudioPlayer;

class AudioTest : public testsupport::Test {
protected:
    void SetUp() override {
        engine::SettingsStore::setDirectory(dir_);
        engine::FileUtils::getInstance()->setAssetRoot(VANTREL_ASSETS);
        player_->setBackend(nullptr);
        AudioPlayer::setObserver([this](const char* what, const std::string& file) {
            changes_.push_back(std::string(what) + " " + file);
        });
    }
    engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    // As after a restart of the game: the store reads its file anew.
    void restart() {
        store()->flush();
        engine::SettingsStore::setDirectory(dir_);
    }

    testsupport::TempDir tmp_{"audio-rules"};
    const std::string dir_ = tmp_.path();
    AudioSystem* audio_ = AudioSystem::getInstance();
    AudioPlayer* player_ = AudioPlayer::getInstance();
    std::vector<std::string> changes_;
};

TEST_F(AudioTest, FirstRunSwitchesMusicOnOnceAndLaterRunsKeepThePlayersChoice) {
    audio_->settleFirstRunMusic();
    EXPECT_FALSE(store()->getBoolForKey("FIRSTSETMUSIC", true));
    EXPECT_TRUE(store()->getBoolForKey("BGMMUSICONOFF", false));
    audio_->playMusicIfOn();
    EXPECT_EQ(changes_, std::vector<std::string>{"play Audio/bgmMusic.wma"});
    // The named container is not shipped; its converted sibling plays.
    EXPECT_EQ(fs::path(player_->currentFullPath()).filename(), "bgmMusic.ogg");
    EXPECT_TRUE(player_->isLooping());

    audio_->setMusicOn(false);  // the pause dialog's box
    restart();
    audio_->settleFirstRunMusic();
    EXPECT_FALSE(audio_->isMusicOn());
    player_->stopBackgroundMusic();
    changes_.clear();
    audio_->playMusicIfOn();
    EXPECT_TRUE(changes_.empty());
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, StoredMusicFlagsOfTheWrongTypeAreReportedOnceAndOverwriteNothing) {
    std::vector<std::string> logs;
    engine::setLogSink([&logs](const std::string& line) { logs.push_back(line); });
    // Not a first run: the player's "off" stays.
    store()->setBoolForKey("BGMMUSICONOFF", false);
    store()->setStringForKey("FIRSTSETMUSIC", "no");
    audio_->settleFirstRunMusic();
    EXPECT_FALSE(store()->getBoolForKey("BGMMUSICONOFF", true));
    EXPECT_EQ(store()->getStringForKey("FIRSTSETMUSIC"), "no");
    // The music reads as off, and says so once for all its reads.
    audio_->setMusicOn(true);
    audio_->stopMusic();
    store()->setIntegerForKey("BGMMUSICONOFF", 7);
    EXPECT_FALSE(audio_->isMusicOn());
    audio_->playMusicIfOn();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    engine::setLogSink(nullptr);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("\"FIRSTSETMUSIC\""), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("\"BGMMUSICONOFF\""), std::string::npos) << logs[1];
    EXPECT_NE(logs[1].find("settings.json"), std::string::npos) << logs[1];
}

TEST_F(AudioTest, BackgroundAndForegroundResumeOnlyMusicThatWasPlaying) {
    struct Case {
        const char* name;
        bool playing, switchedOff;
        std::vector<std::string> changes;
        bool playingAfter;
        int backgrounds = 1;  // calls before the one foreground
    };
    const Case cases[] = {
        {"playing", true, false, {"pause Audio/bgmMusic.wma", "resume Audio/bgmMusic.wma"}, true},
        {"switched off", true, true, {}, false},  // stays paused, as the box says
        {"stopped", false, false, {}, false},
        // the second call finds the track paused by the first; it still comes back
        {"playing, twice away",
         true,
         false,
         {"pause Audio/bgmMusic.wma", "resume Audio/bgmMusic.wma"},
         true,
         2},
    };
    for (const Case& c : cases) {
        store()->setBoolForKey("BGMMUSICONOFF", true);
        player_->stopBackgroundMusic();
        if (c.playing) audio_->playMusicIfOn();
        if (c.switchedOff) audio_->setMusicOn(false);
        changes_.clear();
        for (int i = 0; i < c.backgrounds; ++i) audio_->enterBackground();
        EXPECT_FALSE(player_->isBackgroundMusicPlaying()) << c.name;
        audio_->enterForeground();
        EXPECT_EQ(changes_, c.changes) << c.name;
        EXPECT_EQ(player_->isBackgroundMusicPlaying(), c.playingAfter) << c.name;
    }
}

TEST_F(AudioTest, LeavingALevelStopsTheTrack) {
    store()->setBoolForKey("BGMMUSICONOFF", true);
    audio_->playMusicIfOn();
    audio_->stopMusic();
    EXPECT_FALSE(player_->isBackgroundMusicPlaying());
    EXPECT_FALSE(player_->isBackgroundMusicPaused());
    EXPECT_EQ(changes_.back(), "stop Audio/bgmMusic.wma");
}
