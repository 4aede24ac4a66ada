#pragma once

// The place for sound set-up (it prepares nothing at present), and the game's music rules in one place: the
// two stored settings and when the one background track plays, pauses and resumes.
class AudioSystem {
public:
    // Stored bools. "FIRSTSETMUSIC" (default true): the first-run sound set-up has not happened yet.
    // "BGMMUSICONOFF" (default false): the background music is on.
    static constexpr const char* kFirstSetMusic = "FIRSTSETMUSIC";
    static constexpr const char* kMusicOnOff = "BGMMUSICONOFF";
    // The track as the game names it; the engine plays the decodable file of that name.
    static constexpr const char* kBgmMusic = "Audio/bgmMusic.wma";

    static AudioSystem* getInstance();
    // Prepares nothing at present.
    void InitData() {}

    // First run: stores "FIRSTSETMUSIC" false and "BGMMUSICONOFF" true; later runs change nothing, nor does
    // a "FIRSTSETMUSIC" that is not a bool (reported).
    void settleFirstRunMusic();
    // The stored "BGMMUSICONOFF"; a value that is not a bool reads as off, reported once.
    bool isMusicOn();
    // At a level start: plays the track looping when the music is on.
    void playMusicIfOn();
    // Leaving a level for the level map.
    void stopMusic();
    // The pause dialog's switch. Off: stored, and the track pauses. On: stored; a paused track resumes
    // where it stopped, and with none playing the track starts.
    void setMusicOn(bool on);
    // The application's life cycle: the track pauses in the background and resumes in the foreground,
    // but only a track that was playing when the application left: music the player switched off stays
    // paused.
    void enterBackground();
    void enterForeground();
    // Back to the state of first use (tests).
    void resetForTesting() { *this = AudioSystem(); }

private:
    bool pausedByBackground_ = false;
};
