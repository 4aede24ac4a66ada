package com.vantrel.game;

import org.libsdl.app.SDLActivity;

// Starts the native game (libmain.so) through SDL's activity.
public class VantrelActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "main"};
    }
}
