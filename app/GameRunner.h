#pragma once

#include "Options.h"

// Runs the game headless (fixed step, virtual clock) for the given options; returns the exit code.
int runHeadless(const Options& opts);
// Runs the game in a window; returns the exit code.
int runWindow(const Options& opts);
// Prepares the process-wide engine services for a run (asset root, settings, random, clock).
void prepareEngine(const Options& opts, bool virtualTime);
// Takes the game down in order: systems, entities, scene.
void shutdownGame();
