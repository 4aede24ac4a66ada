#include "engine/runtime/AudioPlayer.h"

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {
AudioPlayer::Observer& observer() {
    static AudioPlayer::Observer* fn = new AudioPlayer::Observer();  // never destroyed, like the player
    return *fn;
}
}  // namespace

AudioPlayer* AudioPlayer::getInstance() {
    static AudioPlayer* player = new AudioPlayer();  // never destroyed: safe to use during exit
    return player;
}

void AudioPlayer::setObserver(Observer fn) {
    observer() = std::move(fn);
}

void AudioPlayer::changed(const char* what) {
    if (observer()) observer()(what, track_);
}

void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stop();
    backend_ = std::move(backend);
    resetState();
}

void AudioPlayer::resetForTesting() {
    setObserver(nullptr);
    backend_.reset();
    resetState();
}

void AudioPlayer::resetState() {
    state_ = State::Stopped;
    track_.clear();
    fullPath_.clear();
    loop_ = false;
}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    std::string full = FileUtils::getInstance()->fullPathForSound(file);
    if (full.empty()) {
        log("audio: no music file %s", file.c_str());
        stopBackgroundMusic();
        return;
    }
    if (backend_) backend_->stop();
    // A backend that cannot decode the file has logged it; the player still follows the game's requests
    // so that the state is the same with or without sound.
    if (backend_) backend_->play(full, loop);
    track_ = file;
    fullPath_ = full;
    loop_ = loop;
    state_ = State::Playing;
    changed("play");
}

void AudioPlayer::stopBackgroundMusic() {
    if (state_ == State::Stopped) return;
    if (backend_) backend_->stop();
    std::string file = track_;
    resetState();
    if (observer()) observer()("stop", file);
}

void AudioPlayer::pauseBackgroundMusic() {
    if (state_ != State::Playing) return;
    if (backend_) backend_->pause();
    state_ = State::Paused;
    changed("pause");
}

void AudioPlayer::resumeBackgroundMusic() {
    if (state_ != State::Paused) return;
    if (backend_) backend_->resume();
    state_ = State::Playing;
    changed("resume");
}

}  // namespace engine
