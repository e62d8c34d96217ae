#pragma once
// A reader of comma-separated files as the data sources publish them: a header line of field
// names, then one record per line; fields may be quoted ("a, b"), with "" for a quote inside,
// and quoted fields may span lines. A byte order mark and CRLF line ends are accepted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import-data/import_error.h"

namespace import_data {

struct CsvRow {
  std::size_t line = 0;  // 1-based line where the record starts
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<std::string> header;
  std::vector<CsvRow> rows;
};

// `label` names the input in messages ("rail/stations.csv").
Expected<CsvTable> parseCsv(std::string_view text, const std::string& label);

}  // namespace import_data
