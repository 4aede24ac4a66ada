#pragma once

#include <string>

// Shared helpers of the test programs.
namespace testsupport {
// A fresh, empty directory under the system's temporary folder.
std::string makeTempDir(const std::string& tag);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// Runs a shell command; returns its exit status and fills `output` with stdout (and stderr when asked).
int runCommand(const std::string& command, std::string* output = nullptr);
}  // namespace testsupport
