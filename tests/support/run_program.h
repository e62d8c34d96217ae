#pragma once
// Runs a program of the build (a tool) the way the build or a user runs it, and gathers what it
// printed. No shell is involved, so arguments are passed as they are.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exitCode = -1;   // -1 when the program could not be started or did not exit normally
  std::string output;  // standard output and standard error together
};

// `environment` entries are added to (or replace those of) the test's own environment.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& environment = {});

// A tool built from tools/<name>/.
std::filesystem::path toolPath(const std::string& name);

}  // namespace testing_support
