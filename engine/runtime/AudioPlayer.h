#pragma once

#include <memory>
#include <string>

namespace engine {

// What actually makes sound. The silent backend keeps no device; the player's state is the same either
// way.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool play(const std::string& fullPath, bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// Background music: one track at a time.
class AudioPlayer {
public:
    static AudioPlayer* getInstance();

    void setBackend(std::unique_ptr<AudioBackend> backend);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a track plays and is not paused.
    bool isBackgroundMusicPlaying() const { return state_ == State::Playing; }
    bool isBackgroundMusicPaused() const { return state_ == State::Paused; }
    const std::string& currentTrack() const { return track_; }

private:
    enum class State { Stopped, Playing, Paused };
    std::unique_ptr<AudioBackend> backend_;
    State state_ = State::Stopped;
    std::string track_;
};

}  // namespace engine
