#pragma once
// Downloads one DataMall dataset page by page. The service returns at most 500 records per
// call; the next page is asked for with "$skip" set to the number of records received so far,
// until a page comes back empty. A page that fails is asked for again a few times; if it
// keeps failing the dataset fails and nothing is written for it.
//
// The file written holds the service's replies as they came, one per line, which the importer
// reads as paged replies. It is written under a temporary name and renamed at the end.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace fetch_datamall {

struct FetchSettings {
  std::string baseUrl;     // up to the dataset name, e.g. ".../ltaodataservice"
  std::string accountKey;  // sent as the "AccountKey" header only
  int attempts = 3;        // per page
  std::chrono::milliseconds retryDelay{2000};
};

struct FetchReport {
  std::size_t pages = 0;
  std::size_t records = 0;
};

struct FetchFailure {
  std::string message;
};

// Progress lines (never the key) go to `log`.
std::variant<FetchReport, FetchFailure> fetchDataset(
    const FetchSettings& settings, const std::string& dataset, const std::filesystem::path& target,
    const std::function<void(const std::string&)>& log);

}  // namespace fetch_datamall
