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

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "fetch-datamall: " << arg << " needs a value\n";
      return std::nullopt;
    }
    std::string value = argv[++i];
    if (arg == "--base") {
      options.settings.baseUrl = value;
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--key") {
      options.settings.accountKey = value;
    } else if (arg == "--datasets") {
      options.datasets.clear();
      std::istringstream list(value);
      for (std::string name; std::getline(list, name, ',');) {
        if (!name.empty()) options.datasets.push_back(name);
      }
    } else if (arg == "--attempts" || arg == "--retry-delay-ms") {
      std::optional<int> count = parseCount(value);
      if (!count || (arg == "--attempts" && *count < 1)) {
        std::cerr << "fetch-datamall: " << arg << " wants a number\n";
        return std::nullopt;
      }
      if (arg == "--attempts") {
        options.settings.attempts = *count;
      } else {
        options.settings.retryDelay = std::chrono::milliseconds(*count);
      }
    } else {
      std::cerr << "fetch-datamall: unknown option " << arg << "\n";
      return std::nullopt;
    }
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
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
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
