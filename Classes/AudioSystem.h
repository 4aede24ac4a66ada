#pragma once

// The place for sound set-up; it prepares nothing at present.
class AudioSystem {
public:
    static AudioSystem* getInstance();
    void InitData() {}
};
