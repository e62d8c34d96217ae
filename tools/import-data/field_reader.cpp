/*
 * Reads named fields of one record as text, whole numbers or reals, and notes what is wrong
 * instead of stopping. Each getter looks the field up with find, converts it, and on a fault calls
 * fail and returns an empty or zero default. Such a default looks like real data, so a record's
 * values count only once error() has been found empty. The reader refers to the record without
 * copying it, so the record must outlive it.
 */
#include "tools/import-data/field_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace import_data {
namespace {

// The whole text must be used up: "12" passes, while "12.0", " 12" and "+12" fail, as does a
// number too large for 64 bits.
bool parseInteger(const std::string& text, std::int64_t& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last && !text.empty();
}

bool parseReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod accepts "inf" and "nan" and gives infinity on overflow; the finite test turns all of
  // these away.
  return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

void FieldReader::fail(const char* name, const std::string& what) {
  if (!error_) error_ = ImportError{record_.where + ": field \"" + name + "\" " + what};
}

const nlohmann::json* FieldReader::find(const char* name) {
  auto it = record_.fields.find(name);
  if (it == record_.fields.end()) return nullptr;
  return &*it;
}

std::string FieldReader::text(const char* name) {
  const nlohmann::json* value = find(name);
  if (value == nullptr) {
    fail(name, "is missing");
    return {};
  }
  if (!value->is_string()) {
    fail(name, "is not text (" + value->dump() + ")");
    return {};
  }
  return value->get<std::string>();
}

std::string FieldReader::optionalText(const char* name) {
  const nlohmann::json* value = find(name);
  if (value == nullptr || value->is_null()) return {};
  if (!value->is_string()) {
    fail(name, "is not text (" + value->dump() + ")");
    return {};
  }
  return value->get<std::string>();
}

std::int64_t FieldReader::integer(const char* name) {
  const nlohmann::json* value = find(name);
  if (value == nullptr) {
    fail(name, "is missing");
    return 0;
  }
  // A JSON 3.0 is stored as a floating-point number, so it is refused here just as the text "3.0"
  // is.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  std::int64_t parsed = 0;
  if (value->is_string() && parseInteger(value->get<std::string>(), parsed)) return parsed;
  fail(name, "is not a whole number (" + value->dump() + ")");
  return 0;
}

double FieldReader::real(const char* name) {
  std::optional<double> value = optionalReal(name);
  if (!value) {
    // For a malformed value optionalReal has already recorded its own message, and fail keeps the
    // first, so this one takes effect just for absent, null or empty fields.
    fail(name, "is missing");
    return 0;
  }
  return *value;
}

std::optional<double> FieldReader::optionalReal(const char* name) {
  const nlohmann::json* value = find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    double parsed = 0;
    if (parseReal(text, parsed)) return parsed;
  }
  fail(name, "is not a number (" + value->dump() + ")");
  return std::nullopt;
}

}  // namespace import_data
