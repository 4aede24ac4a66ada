#pragma once

// Runs the vantrel binary headless on an asset root with a script, and reads back its trace and dump.
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

struct GameRun {
    int status = -1;
    std::string output;                   // standard output and error
    std::string trace;                    // the trace file's bytes
    std::vector<std::string> traceLines;  // every line of the trace
    std::vector<std::string> events;      // "name" or "name payload", in order
    rapidjson::Document dump;
};

inline GameRun runBinary(const std::string& assets, int level, uint64_t seed, const std::string& script,
                         const std::string& extra = "") {
    GameRun run;
    // Everything the run leaves is read back before the folder goes.
    const testsupport::TempDir tmp("e2e");
    const std::string& dir = tmp.path();
    testsupport::writeFile(dir + "/script.txt", script);
    const std::string cmd = std::string(VANTREL_BINARY) + " --headless --assets '" + assets +
                            "' --data-dir '" + dir + "/data' --seed " + std::to_string(seed) + " --level " +
                            std::to_string(level) + " --script '" + dir + "/script.txt' --trace '" + dir +
                            "/trace.jsonl' --dump '" + dir + "/dump.json' " + extra + " 2>&1";
    run.status = testsupport::runCommand(cmd, &run.output);
    run.trace = testsupport::readFile(dir + "/trace.jsonl");
    std::istringstream in(run.trace);
    for (std::string line; std::getline(in, line);) {
        run.traceLines.push_back(line);
        rapidjson::Document d;
        d.Parse(line.c_str());
        if (!d.IsObject() || !d.HasMember("event")) continue;
        std::string e = d["event"].GetString();
        if (d.HasMember("payload")) {
            const auto& p = d["payload"];
            e += " " + (p.IsString() ? std::string(p.GetString())
                        : p.IsInt()  ? std::to_string(p.GetInt())
                                     : "?");
        }
        run.events.push_back(e);
    }
    run.dump.Parse(testsupport::readFile(dir + "/dump.json").c_str());
    return run;
}
