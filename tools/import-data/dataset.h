#pragma once
// One input dataset as a list of records, whatever shape its file has:
//   - a JSON array of records (one record per line or not);
//   - the transport authority's paged replies, {"odata.metadata": ..., "value": [...]}, one or
//     several pages one after another in the file, or a JSON array of such pages;
//   - CSV with the same field names in its header line (every value is then text).
// Every record remembers where it came from, so a message can name the file and the record.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/import-data/import_error.h"

namespace import_data {

struct SourceRecord {
  nlohmann::json fields;  // an object
  std::string where;      // "BusRoutes.json record 17", "stations.csv line 5"
};

struct Dataset {
  std::string label;  // the file as messages name it
  std::vector<SourceRecord> records;
};

// Reads one file; the format follows its extension (.json or .csv).
Expected<Dataset> readDatasetFile(const std::filesystem::path& file);

// Reads the dataset `name` from `dir`: name.json when it exists, else name.csv.
Expected<Dataset> readDataset(const std::filesystem::path& dir, std::string_view name);

}  // namespace import_data
