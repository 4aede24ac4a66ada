#include "AudioSystem.h"

#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/SettingsStore.h"

AudioSystem* AudioSystem::getInstance() {
    static AudioSystem* instance = new AudioSystem();
    return instance;
}

void AudioSystem::settleFirstRunMusic() {
    auto* store = engine::SettingsStore::getInstance();
    // A flag of the wrong type is not taken for a first run: that would overwrite the player's choice.
    if (store->isWrongType(kFirstSetMusic, engine::SettingsStore::Type::Bool, "the music setting is kept"))
        return;
    if (!store->getBoolForKey(kFirstSetMusic, true)) return;
    // One write for both: a stop between them would leave the set-up marked done with the music never
    // switched on.
    engine::SettingsStore::Batch batch(store);
    store->setBoolForKey(kFirstSetMusic, false);
    store->setBoolForKey(kMusicOnOff, true);
}

bool AudioSystem::isMusicOn() {
    auto* store = engine::SettingsStore::getInstance();
    if (store->isWrongType(kMusicOnOff, engine::SettingsStore::Type::Bool, "the music reads as off"))
        return false;
    return store->getBoolForKey(kMusicOnOff, false);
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
    // A second call before the foreground finds the track already paused by the first; it must not
    // forget that the track was playing.
    if (player->isBackgroundMusicPlaying()) pausedByBackground_ = true;
    player->pauseBackgroundMusic();
}

void AudioSystem::enterForeground() {
    if (pausedByBackground_) engine::AudioPlayer::getInstance()->resumeBackgroundMusic();
    pausedByBackground_ = false;
}
