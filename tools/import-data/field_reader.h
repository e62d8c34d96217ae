#pragma once
// Typed access to the fields of one source record. JSON sources give numbers as numbers and
// CSV sources give them as text, so numeric fields accept both. The first fault is kept, with
// the record's place and the field's name, and later reads return defaults; callers check
// `error()` once after reading a record.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/import-data/dataset.h"

namespace import_data {

// An ASCII digit, whatever the locale: the sources' codes, dates and times.
inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

class FieldReader {
public:
  explicit FieldReader(const SourceRecord& record) : record_(record) {}

  // A text field; absent or not text is a fault. Numbers are not turned into text, since a
  // code such as "01012" must not lose its leading zero on the way.
  std::string text(const char* name);
  // A text field that may be absent or null (gives an empty text).
  std::string optionalText(const char* name);
  std::int64_t integer(const char* name);
  double real(const char* name);
  // A real that may be absent, null or empty (gives none).
  std::optional<double> optionalReal(const char* name);

  const std::optional<ImportError>& error() const { return error_; }

private:
  void fail(const char* name, const std::string& what);
  const nlohmann::json* find(const char* name);

  const SourceRecord& record_;
  std::optional<ImportError> error_;
};

}  // namespace import_data
