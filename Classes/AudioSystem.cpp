#include "AudioSystem.h"

#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/SettingsStore.h"

AudioSystem* AudioSystem::getInstance() {
    static AudioSystem* instance = new AudioSystem();
    return instance;
}

void AudioSystem::settleFirstRunMusic() {
    auto* store = engine::SettingsStore::getInstance();
    if (!store->getBoolForKey(kFirstSetMusic, true)) return;
    store->setBoolForKey(kFirstSetMusic, false);
    store->setBoolForKey(kMusicOnOff, true);
}

bool AudioSystem::isMusicOn() const {
    return engine::SettingsStore::getInstance()->getBoolForKey(kMusicOnOff, false);
}

void AudioSystem::playMusicIfOn() {
    if (isMusicOn()) engine::AudioPlayer::getInstance()->playBackgroundMusic(kBgmMusic, true);
}

void AudioSystem::stopMusic() {
    engine::AudioPlayer::getInstance()->stopBackgroundMusic();
}

void AudioSystem::setMusicOn(bool on) {
    engine::SettingsStore::getInstance()->setBoolForKey(kMusicOnOff, on);
    auto* player = engine::AudioPlayer::getInstance();
    if (!on) {
        player->pauseBackgroundMusic();
        return;
    }
    // A paused track counts as present: it resumes instead of starting over.
    if (!player->isBackgroundMusicPlaying() && !player->isBackgroundMusicPaused())
        player->playBackgroundMusic(kBgmMusic, true);
    if (!player->isBackgroundMusicPlaying()) player->resumeBackgroundMusic();
}

void AudioSystem::enterBackground() {
    auto* player = engine::AudioPlayer::getInstance();
    pausedByBackground_ = player->isBackgroundMusicPlaying();
    player->pauseBackgroundMusic();
}

void AudioSystem::enterForeground() {
    if (pausedByBackground_) engine::AudioPlayer::getInstance()->resumeBackgroundMusic();
    pausedByBackground_ = false;
}
