#pragma once

#include "Options.h"

// vantrel sim: plays the levels' games in --jobs worker processes (game after game, the game reset in
// place between them), prints progress on standard error and writes the report and the chart. Returns
// the exit code.
int runSim(const Options& opts);
// vantrel sim merge A.json B.json ... --out all.json [--chart chart.png]: joins the reports of shards.
int runSimMerge(const Options& opts);
