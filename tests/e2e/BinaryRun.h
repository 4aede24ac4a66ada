#pragma once

// Runs the vantrel binary headless on an asset root with a script, and reads back its trace and dump.
#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

// The binary's exit status and its standard output and error, for one command line.
struct CliRun {
    int status = -1;
    std::string output;
};

inline CliRun runCli(const std::string& args, const std::string& binary = VANTREL_BINARY) {
    CliRun r;
    r.status = testsupport::runCommand("'" + binary + "' " + args + " 2>&1", &r.output);
    return r;
}

struct GameRun {
    int status = -1;
    std::string output;                   // standard output and error
    std::string trace;                    // the trace file's bytes
    std::vector<std::string> traceLines;  // every line of the trace
    std::vector<std::string> events;      // "name" or "name payload" ("level:N" for a record), in order
    std::vector<std::string> logs;        // the log lines of the trace, in order
    rapidjson::Document dump;
};

// One headless run with the given arguments (asset root, data folder, level, ...) and script. The script,
// trace and dump live in a temporary folder that is removed before this returns.
inline GameRun runVantrel(const std::string& args, const std::string& script) {
    GameRun run;
    // Everything the run leaves is read back before the folder goes with it.
    const testsupport::TempDir tmp("e2e");
    const std::string& dir = tmp.path();
    testsupport::writeFile(dir + "/script.txt", script);
    const std::string cmd = std::string(VANTREL_BINARY) + " --headless " + args + " --script '" + dir +
                            "/script.txt' --trace '" + dir + "/trace.jsonl' --dump '" + dir +
                            "/dump.json' 2>&1";
    run.status = testsupport::runCommand(cmd, &run.output);
    run.trace = testsupport::readFile(dir + "/trace.jsonl");
    std::istringstream in(run.trace);
    for (std::string line; std::getline(in, line);) {
        run.traceLines.push_back(line);
        rapidjson::Document d;
        d.Parse(line.c_str());
        if (!d.IsObject()) continue;
        if (d.HasMember("log") && d["log"].IsString()) run.logs.push_back(d["log"].GetString());
        if (!d.HasMember("event")) continue;
        std::string e = d["event"].GetString();
        if (d.HasMember("payload")) {
            const auto& p = d["payload"];
            e +=
                " " + (p.IsString()                           ? std::string(p.GetString())
                       : p.IsInt()                            ? std::to_string(p.GetInt())
                       : p.IsObject() && p.HasMember("level") ? "level:" + std::to_string(p["level"].GetInt())
                                                              : "?");
        }
        run.events.push_back(e);
    }
    run.dump.Parse(testsupport::readFile(dir + "/dump.json").c_str());
    return run;
}

inline GameRun runBinary(const std::string& assets, int level, uint64_t seed, const std::string& script,
                         const std::string& extra = "") {
    const testsupport::TempDir data("e2e-data");
    return runVantrel("--assets '" + assets + "' --data-dir '" + data.path() + "' --seed " +
                          std::to_string(seed) + " --level " + std::to_string(level) + " " + extra,
                      script);
}

// The whole shipped game (screens, fonts, music, levels) with some level files replaced by fixtures, in a
// temporary folder removed with the object. levels: level number -> fixture level file.
class GameAssets {
public:
    explicit GameAssets(const std::map<int, std::string>& levels) : dir_("game"), root_(dir_.path()) {
        const std::string shipped = VANTREL_ASSETS;
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "Level")
                fs::create_symlink(entry.path(), root_ + "/" + entry.path().filename().string());
        fs::create_directory(root_ + "/Level");
        for (const auto& entry : fs::directory_iterator(shipped + "/Level"))
            fs::create_symlink(entry.path(), root_ + "/Level/" + entry.path().filename().string());
        for (const auto& [n, path] : levels) {
            const std::string file = root_ + "/Level/" + std::to_string(n) + ".json";
            fs::remove(file);
            testsupport::writeFile(file, testsupport::readFile(path));
        }
    }
    GameAssets(const GameAssets&) = delete;
    GameAssets& operator=(const GameAssets&) = delete;
    const std::string& root() const { return root_; }

private:
    testsupport::TempDir dir_;
    std::string root_;
};
