#include "AudioSystem.h"

AudioSystem* AudioSystem::getInstance() {
    static AudioSystem* instance = new AudioSystem();
    return instance;
}
