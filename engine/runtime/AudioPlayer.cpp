#include "engine/runtime/AudioPlayer.h"

#include "engine/runtime/FileUtils.h"

namespace engine {

AudioPlayer* AudioPlayer::getInstance() {
    static AudioPlayer* player = new AudioPlayer();  // never destroyed: safe to use during exit
    return player;
}

void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stop();
    backend_ = std::move(backend);
    state_ = State::Stopped;
}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
    if (backend_) {
        backend_->stop();
        std::string full = FileUtils::getInstance()->fullPathForFilename(file);
        if (!full.empty()) backend_->play(full, loop);
    }
    track_ = file;
    state_ = State::Playing;
}

void AudioPlayer::stopBackgroundMusic() {
    if (backend_) backend_->stop();
    state_ = State::Stopped;
}

void AudioPlayer::pauseBackgroundMusic() {
    if (state_ != State::Playing) return;
    if (backend_) backend_->pause();
    state_ = State::Paused;
}

void AudioPlayer::resumeBackgroundMusic() {
    if (state_ != State::Paused) return;
    if (backend_) backend_->resume();
    state_ = State::Playing;
}

}  // namespace engine
