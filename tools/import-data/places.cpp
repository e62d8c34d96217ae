/*
 * Turns raw landmark and postcode records into table rows. Both builders walk their records in
 * input order, read the fields and append the usable ones to the shared Tables. A field error, or
 * a landmark without category or place, ends the build; a malformed postal code or a repeat is
 * reported and skipped. After an error, the rows appended before it stay in out.
 */
#include "tools/import-data/places.h"

#include <set>
#include <tuple>
#include <unordered_set>

#include "tools/import-data/field_reader.h"

namespace import_data {

// Compares bytes with ASCII digits, so "018956" passes with its leading zero and "18956" fails on
// its length.
bool isPostcode(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<ImportError> buildLandmarks(const Dataset& landmarks, Tables& out,
                                          ImportReport& report) {
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const SourceRecord& record : landmarks.records) {
    FieldReader fields(record);
    LandmarkRow row{fields.text("CAT"), fields.text("PLACE"), fields.text("POSTCODE")};
    if (fields.error()) return fields.error();
    if (row.category.empty() || row.place.empty()) {
      return ImportError{record.where + ": a landmark needs a CAT and a PLACE"};
    }
    if (!isPostcode(row.postcode)) {
      report.drop("LANDMARKS", "landmarks without a six-digit POSTCODE", record.where);
      continue;
    }
    // The key is all three fields, so one place under two categories gives two rows. emplace
    // copies the strings, which leaves row whole for the move below.
    if (!seen.emplace(row.category, row.place, row.postcode).second) {
      report.drop("LANDMARKS", "landmarks given before", record.where);
      continue;
    }
    out.landmarks.push_back(std::move(row));
  }
  return std::nullopt;
}

std::optional<ImportError> buildPostcodes(const Dataset& postcodes, Tables& out,
                                          ImportReport& report) {
  std::unordered_set<std::string> seen;
  for (const SourceRecord& record : postcodes.records) {
    FieldReader fields(record);
    PostcodeRow row{fields.text("POSTCODE"), fields.real("LATITUDE"), fields.real("LONGITUDE")};
    if (fields.error()) return fields.error();
    if (!isPostcode(row.postcode)) {
      report.drop("POSTCODES", "rows without a six-digit POSTCODE", record.where);
      continue;
    }
    // A repeat is judged by the code alone, even when its position differs.
    if (!seen.insert(row.postcode).second) {
      report.drop("POSTCODES", "postal codes given before (first position kept)", row.postcode);
      continue;
    }
    out.postcodes.push_back(std::move(row));
  }
  return std::nullopt;
}

}  // namespace import_data
