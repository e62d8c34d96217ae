#include "tools/seal-config/options.h"

namespace seal_config {

const char* const kUsage =
    "usage: seal-config [--key-text TEXT] [-o FILE] [INPUT.json | -]\n"
    "       seal-config --verify FILE [--key-text TEXT]\n"
    "\n"
    "Seals a service configuration (JSON with DATA_MALL, NOWCAST and GMAPS) into the app's\n"
    "app_data resource (default output: ./app_data). The key is derived by HKDF from the\n"
    "whole key text (use at least 128 random bits), the text the app's extension answers to\n"
    "\"getAppData\". Prefer the environment variable VELOMBAR_APP_DATA_TEXT to --key-text:\n"
    "a command line is visible to other users of the machine.\n"
    "--verify opens a sealed file and names the fields it holds, never their values.\n";

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  bool inputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        parsed.error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--key-text") {
      o.keyText = value("--key-text");
    } else if (arg.rfind("--key-text=", 0) == 0) {
      o.keyText = arg.substr(11);
    } else if (arg == "-o" || arg == "--out") {
      if (auto v = value("--out")) o.output = *v;
    } else if (arg.rfind("--out=", 0) == 0) {
      o.output = arg.substr(6);
    } else if (arg == "--verify") {
      o.verify = value("--verify");
    } else if (arg.rfind("--verify=", 0) == 0) {
      o.verify = arg.substr(9);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Never echo an option that might carry a secret (a mistyped --key-text=...).
      parsed.error = "unknown option (see --help)";
    } else if (inputGiven) {
      parsed.error = "only one input file can be sealed at a time";
    } else {
      o.input = arg;
      inputGiven = true;
    }
    if (!parsed.error.empty()) return parsed;
  }
  if (o.output.empty()) parsed.error = "--out needs a file name";
  return parsed;
}

}  // namespace seal_config
