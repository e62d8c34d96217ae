// fetch-datamall: downloads the bus datasets the importer reads from the transport
// authority's DataMall service.
//
//   fetch-datamall --base URL --out DIR [--key KEY] [--datasets A,B,...] [--attempts N]
//                  [--retry-delay-ms MS]
//
// The account key comes from --key or, better (it then stays out of the process list), from
// the environment variable DATAMALL_ACCOUNT_KEY. It is sent as a request header and never
// written or printed. DIR receives BusStops.json, BusServices.json and BusRoutes.json, the
// service's paged replies as they came; a dataset that fails leaves no file.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/fetch-datamall/datamall_fetcher.h"

namespace {

namespace fs = std::filesystem;
using namespace fetch_datamall;

constexpr const char* kUsage =
    "usage: fetch-datamall --base URL --out DIR [--key KEY] [--datasets A,B,...]\n"
    "                      [--attempts N] [--retry-delay-ms MS]\n"
    "  the account key may also be given in DATAMALL_ACCOUNT_KEY\n";

struct Options {
  FetchSettings settings;
  fs::path out;
  std::vector<std::string> datasets = {"BusStops", "BusServices", "BusRoutes"};
};

std::optional<int> parseCount(const std::string& text) {
  try {
    std::size_t used = 0;
    int value = std::stoi(text, &used);
    if (used == text.size() && value >= 0) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The options; none when there is nothing to run, with `exitCode` set: 0 after the help, 2
// after saying what is wrong with the command line (the usage follows).
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
  Options options;
  std::optional<std::string> datasets, attempts, retryDelay;
  CLI::App app("Downloads the bus datasets the importer reads from the DataMall service.",
               "fetch-datamall");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--base", options.settings.baseUrl, "the service's address (required)");
  app.add_option("--out", options.out, "folder the datasets are written into (required)");
  app.add_option("--key", options.settings.accountKey,
                 "the account key (better: DATAMALL_ACCOUNT_KEY, off the process list)");
  app.add_option("--datasets", datasets, "comma-separated (BusStops,BusServices,BusRoutes)");
  app.add_option("--attempts", attempts, "tries per page");
  app.add_option("--retry-delay-ms", retryDelay, "wait before a retry");
  if (auto status = tools::parseCommandLine(app, argc, argv)) {
    exitCode = *status;
    return std::nullopt;
  }
  exitCode = 2;
  if (datasets) {
    options.datasets.clear();
    std::istringstream list(*datasets);
    for (std::string name; std::getline(list, name, ',');) {
      if (!name.empty()) options.datasets.push_back(name);
    }
  }
  if (attempts) {
    std::optional<int> count = parseCount(*attempts);
    if (!count || *count < 1) {
      std::cerr << "fetch-datamall: --attempts wants a number\n";
      return std::nullopt;
    }
    options.settings.attempts = *count;
  }
  if (retryDelay) {
    std::optional<int> count = parseCount(*retryDelay);
    if (!count) {
      std::cerr << "fetch-datamall: --retry-delay-ms wants a number\n";
      return std::nullopt;
    }
    options.settings.retryDelay = std::chrono::milliseconds(*count);
  }
  if (options.settings.accountKey.empty()) {
    if (const char* key = std::getenv("DATAMALL_ACCOUNT_KEY")) options.settings.accountKey = key;
  }
  if (options.settings.baseUrl.empty() || options.out.empty()) {
    std::cerr << "fetch-datamall: --base and --out are required\n";
    return std::nullopt;
  }
  if (options.settings.accountKey.empty()) {
    std::cerr << "fetch-datamall: no account key (--key or DATAMALL_ACCOUNT_KEY)\n";
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Options> options = parseOptions(argc, argv, exitCode);
  if (!options) {
    if (exitCode != 0) std::cerr << kUsage;
    return exitCode;
  }
  std::error_code ec;
  fs::create_directories(options->out, ec);
  if (ec) {
    std::cerr << "fetch-datamall: " << options->out.string() << ": " << ec.message() << "\n";
    return 1;
  }

  auto log = [](const std::string& line) { std::cout << "fetch-datamall: " << line << "\n"; };
  int failures = 0;
  for (const std::string& dataset : options->datasets) {
    fs::path target = options->out / (dataset + ".json");
    auto outcome = fetchDataset(options->settings, dataset, target, log);
    if (auto* failure = std::get_if<FetchFailure>(&outcome)) {
      std::cerr << "fetch-datamall: " << failure->message << "; " << target.string()
                << " not written\n";
      ++failures;
      continue;
    }
    const FetchReport& report = std::get<FetchReport>(outcome);
    log(dataset + ": " + std::to_string(report.records) + " records in " +
        std::to_string(report.pages) + " pages -> " + target.string());
  }
  return failures == 0 ? 0 : 1;
}
