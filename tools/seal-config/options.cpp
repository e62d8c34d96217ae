/*
 * Turns the argument list into a ParsedOptions using CLI11, and holds the usage text. Failures
 * come back as text in the error field instead of as exceptions, so callers must check it before
 * using the options.
 */
#include "tools/seal-config/options.h"

#include <CLI/CLI.hpp>

namespace seal_config {

const char* const kUsage =
    "usage: seal-config [--key-text TEXT] [-o FILE] [INPUT.json | -]\n"
    "       seal-config --verify FILE [--key-text TEXT]\n"
    "       seal-config --version\n"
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
  // Collected as a list so that a second positional gets its own message below instead of landing
  // in the catch for unknown options.
  std::vector<std::string> inputs;
  std::string output;
  CLI::App app("seal-config");
  app.set_help_flag();  // kUsage is the help
  // New options copy these defaults, so this must precede the add calls; "-o a -o b" then yields
  // "b".
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("-h,--help", o.help);
  app.add_flag("--version", o.version);
  app.add_option("--key-text", o.keyText);
  app.add_option("-o,--out", output);
  app.add_option("--verify", o.verify);
  app.add_option("input", inputs);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    app.parse(reversed);
  } catch (const CLI::ExtrasError&) {
    // Never echo an option that might carry a secret (a mistyped --key-text=...).
    parsed.error = "unknown option (see --help)";
    return parsed;
  } catch (const CLI::ParseError& fault) {
    parsed.error = std::string(fault.what()) + " (see --help)";
    return parsed;
  }
  if (inputs.size() > 1) {
    parsed.error = "only one input file can be sealed at a time";
  } else if (app.count("--out") > 0 && output.empty()) {
    parsed.error = "--out needs a file name";
  } else {
    if (app.count("--out") > 0) o.output = output;
    if (!inputs.empty()) o.input = inputs.front();
  }
  return parsed;
}

}  // namespace seal_config
