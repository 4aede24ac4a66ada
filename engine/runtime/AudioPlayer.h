#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// What actually makes sound. The silent backend keeps no device; the player's state is the same either
// way.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // False when the file cannot be played (the backend logs why).
    virtual bool play(const std::string& fullPath, bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// Background music: one track at a time. The track is named as the game names it; a name whose file is
// absent plays the file of the same name with an extension the backend decodes (see
// FileUtils::fullPathForSound). Without a backend (headless) the player keeps the same state silently.
class AudioPlayer {
public:
    // Told of every change of state: what is "play", "stop", "pause" or "resume", file the track's name as
    // the game gave it. Requests that change nothing (stop while stopped, resume while not paused) are
    // not reported.
    using Observer = std::function<void(const char* what, const std::string& file)>;

    static AudioPlayer* getInstance();
    static void setObserver(Observer observer);

    void setBackend(std::unique_ptr<AudioBackend> backend);
    bool hasBackend() const { return backend_ != nullptr; }

    // Starts the track from its beginning. A track whose file cannot be found plays nothing (one log
    // line) and leaves the player stopped.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while a track plays and is not paused.
    bool isBackgroundMusicPlaying() const { return state_ == State::Playing; }
    bool isBackgroundMusicPaused() const { return state_ == State::Paused; }
    // The current (playing or paused) track's name as given, "" when stopped.
    const std::string& currentTrack() const { return track_; }
    // The file that plays it, "" when stopped.
    const std::string& currentFullPath() const { return fullPath_; }
    bool isLooping() const { return loop_; }

    // Stopped, with no backend and no observer, telling neither (tests).
    void resetForTesting();

private:
    enum class State { Stopped, Playing, Paused };
    void resetState();
    void changed(const char* what);

    std::unique_ptr<AudioBackend> backend_;
    State state_ = State::Stopped;
    std::string track_;
    std::string fullPath_;
    bool loop_ = false;
};

}  // namespace engine
