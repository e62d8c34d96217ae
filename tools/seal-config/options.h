#pragma once
// The command line of seal-config.

#include <optional>
#include <string>
#include <vector>

namespace seal_config {

inline constexpr const char* kKeyTextVariable = "VELOMBAR_APP_DATA_TEXT";

struct Options {
  std::string input = "-";             // a JSON file, or "-" for standard input
  std::string output = "app_data";     // the sealed resource written
  std::optional<std::string> keyText;  // --key-text; otherwise the environment variable
  std::optional<std::string> verify;   // --verify FILE: open a sealed file instead
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace seal_config
