/*
 * Reads a dataset file into one flat list of JSON objects, so that later steps need not know which
 * format it came from. readDataset picks the file, readDatasetFile picks the reader by extension,
 * and both readers give each record a place for messages. JSON pages are joined in file order,
 * while CSV rows become objects keyed by the header names. A fault in one record fails the whole
 * dataset.
 */
#include "tools/import-data/dataset.h"

#include "platform/device/whole_file.h"
#include "tools/import-data/csv_reader.h"

namespace import_data {
namespace {

using nlohmann::json;

// Far above the largest dataset (the bus routes, some tens of megabytes).
constexpr std::size_t kMaxDatasetBytes = std::size_t{1} << 30;

Expected<std::string> readWholeFile(const std::filesystem::path& file) {
  auto text = platform::readFileText(file, kMaxDatasetBytes);
  if (!text) return ImportError{file.string() + ": cannot be read (" + text.error() + ")"};
  return text;
}

// Tells a page from a plain record by the presence of a "value" field. What that field holds is
// checked later, in takeRecords.
bool isPage(const json& value) {
  return value.is_object() && value.contains("value");
}

// Appends the records of one array, checking each is an object.
std::optional<ImportError> takeRecords(const json& array, const std::string& label, int page,
                                       Dataset& out) {
  if (!array.is_array()) {
    return ImportError{label + ": page " + std::to_string(page) + ": \"value\" is not an array"};
  }
  for (const json& record : array) {
    // Numbers run on across pages: if page 1 holds two records, the first of page 2 is "record 3
    // (page 2)". Page 0 means the file has no pages and leaves that part out.
    std::string where = label + " record " + std::to_string(out.records.size() + 1);
    if (page > 0) where += " (page " + std::to_string(page) + ")";
    if (!record.is_object()) return ImportError{where + ": not a JSON object"};
    out.records.push_back(SourceRecord{record, std::move(where)});
  }
  return std::nullopt;
}

Expected<Dataset> readJson(const std::string& text, const std::string& label) {
  // A file may hold several JSON values one after another (pages appended as fetched).
  std::vector<json> values;
  std::istringstream stream(text);
  // Skipping white space before the test keeps a trailing newline from being read as one more,
  // invalid value.
  while (!(stream >> std::ws).eof()) {
    json value;
    try {
      // Reading a value stops right after it, so pages appended one after another (as they
      // were fetched) come out one by one.
      stream >> value;
    } catch (const json::exception& e) {
      return ImportError{label + ": not valid JSON: " + e.what()};
    }
    values.push_back(std::move(value));
  }
  if (values.empty()) return ImportError{label + ": empty file"};

  Dataset dataset{label, {}};
  // The first element decides for the whole array: [{"a":1}] is a record list, [{"value":[]}] an
  // array of pages. An empty array counts as a list with no records, so values[0][0] is not
  // touched.
  if (values.size() == 1 && values[0].is_array() && (values[0].empty() || !isPage(values[0][0]))) {
    if (auto error = takeRecords(values[0], label, 0, dataset)) return *error;
    return dataset;
  }
  // Otherwise pages: either the values themselves, or the elements of one array of pages.
  const json* pages = &values[0];
  json gathered = json::array();
  // Separate values are gathered into one array, so a single loop serves both layouts.
  // {"value":[...]} alone becomes an array of one page.
  if (!(values.size() == 1 && values[0].is_array())) {
    for (auto& value : values) gathered.push_back(std::move(value));
    pages = &gathered;
  }
  int number = 0;
  for (const json& page : *pages) {
    ++number;
    if (!isPage(page)) {
      return ImportError{label + ": page " + std::to_string(number) +
                         " is neither a record list nor a reply with \"value\""};
    }
    if (auto error = takeRecords(page["value"], label, number, dataset)) return *error;
  }
  return dataset;
}

Expected<Dataset> readCsv(const std::string& text, const std::string& label) {
  auto table = parseCsv(text, label);
  if (!table) return ImportError{table.error()};
  Dataset dataset{label, {}};
  dataset.records.reserve(table->rows.size());
  for (const CsvRow& row : table->rows) {
    json record = json::object();
    // parseCsv has made each row as wide as the header, so the index stays in range. If the header
    // repeats a name, the later column overwrites the earlier one.
    for (std::size_t i = 0; i < row.fields.size(); ++i) record[table->header[i]] = row.fields[i];
    dataset.records.push_back(
        SourceRecord{std::move(record), label + " line " + std::to_string(row.line)});
  }
  return dataset;
}

}  // namespace

Expected<Dataset> readDatasetFile(const std::filesystem::path& file) {
  auto text = readWholeFile(file);
  if (!text) return ImportError{text.error()};
  std::string label = file.string();
  // The comparison is case-sensitive, so a file ending in .CSV gets the unknown format error.
  if (file.extension() == ".csv") return readCsv(*text, label);
  if (file.extension() == ".json") return readJson(*text, label);
  return ImportError{label + ": unknown format (expected .json or .csv)"};
}

Expected<Dataset> readDataset(const std::filesystem::path& dir, std::string_view name) {
  std::filesystem::path json = dir / (std::string(name) + ".json");
  std::filesystem::path csv = dir / (std::string(name) + ".csv");
  std::error_code ec;
  // When both files exist the JSON one is used, and a fault in it is returned without trying the
  // CSV. The error_code overload makes a path that cannot be examined count as absent.
  if (std::filesystem::exists(json, ec)) return readDatasetFile(json);
  if (std::filesystem::exists(csv, ec)) return readDatasetFile(csv);
  return ImportError{"missing input: neither " + json.string() + " nor " + csv.string() +
                     " exists"};
}

}  // namespace import_data
