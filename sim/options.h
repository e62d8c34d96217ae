#pragma once
// The command line of velombar-sim and its help text (which also documents the endpoints
// and the test controls, and is served at "/").

#include <optional>
#include <string>
#include <vector>

#include "sim/server.h"

namespace sim {

struct CommandLine {
  ServerOptions server;
  int port = 0;
  bool help = false;
  bool version = false;
};

// nullopt with `error` set for an unknown option or a bad value.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);
std::string helpText();

}  // namespace sim
