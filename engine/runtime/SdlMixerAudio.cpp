/*
 * Plays one music track at a time through SDL_mixer. The factory opens the audio subsystem and the
 * device before it builds a backend, so a backend that exists has a device behind it, and its
 * destructor gives both back in reverse order. Starting a track frees the one before it, and the
 * other calls act on that one track or do nothing when there is none.
 */
#include "engine/runtime/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/runtime/SdlFiles.h"

namespace engine {

namespace {

class SdlMixerBackend : public AudioBackend {
public:
    ~SdlMixerBackend() override {
        // The track is halted and freed while the device is still open.
        stop();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool play(const std::string& fullPath, bool loop) override {
        stop();
        music_ = Mix_LoadMUS(sdlStreamPath(fullPath).c_str());
        if (!music_) {
            // insert reports true only the first time, so a game that keeps asking for a broken
            // track logs one line.
            if (failed_.insert(fullPath).second)
                log("audio: cannot play %s (%s)", fullPath.c_str(), Mix_GetError());
            return false;
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            if (failed_.insert(fullPath).second)
                log("audio: cannot play %s (%s)", fullPath.c_str(), Mix_GetError());
            stop();
            return false;
        }
        return true;
    }

    void stop() override {
        if (!music_) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    void pause() override {
        if (music_) Mix_PauseMusic();
    }

    void resume() override {
        if (music_) Mix_ResumeMusic();
    }

private:
    Mix_Music* music_ = nullptr;
    std::unordered_set<std::string> failed_;  // one log line per track that cannot play
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); music stays silent", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        log("audio: no sound device (%s); music stays silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMixerBackend>();
}

}  // namespace engine
