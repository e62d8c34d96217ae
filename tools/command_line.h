#pragma once
// How the build's tools read their command lines: with CLI11, each declaring its options on a
// CLI::App named after the tool. --help prints the options; a bad command line is said on
// standard error, after the tool's name, and ends the tool with status 2. --version prints the
// tool's name and the project's version.

#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

namespace tools {

// None when the tool goes on; otherwise the status to end it with (0 after the help).
inline std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv) {
  // Every tool tells its name and the project's version, as the app does.
  app.set_version_flag("--version", app.get_name() + " " + VELOMBAR_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& fault) {
    if (fault.get_exit_code() == 0) return app.exit(fault);
    std::cerr << app.get_name() << ": " << fault.what() << " (see --help)\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace tools
