/*
 * Converts the records to and from JSON rows keyed by column name. Each `fromRow` pulls its fields
 * through the small readers in the unnamed namespace, which turn a missing key or a value of the
 * wrong type into an absent field instead of throwing. A few text fields are not optional and fall
 * back to an empty string. `toRow` goes the other way and leaves out the keys of absent optional
 * fields, so such a field reads back as absent. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "core/Records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace records {
namespace {

using nlohmann::json;

// The largest direction or sequence number taken; beyond it a value is no number of a row.
constexpr std::uint64_t kLargest = 999999999;

// The pointer refers into `row`, so it holds only while the row lives and is not changed. A key
// holding JSON null still gives a pointer; the type checks of the callers turn that into an absent
// field.
const json* member(const json& row, const char* key) {
  if (!row.is_object()) return nullptr;
  const auto found = row.find(key);
  return found == row.end() ? nullptr : &*found;
}

std::optional<std::string> optionalText(const json& row, const char* key) {
  const json* value = member(row, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Whole numbers pass too, so 1 reads as 1.0, but a number stored as text is not parsed, unlike in
// `integer`.
std::optional<double> optionalNumber(const json& row, const char* key) {
  const json* value = member(row, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// Directions and sequence numbers: integer columns, but a stored record (a bookmark file) may
// hold one as a real or as a text of digits, and both read as the screens always read them.
std::optional<int> integer(const json& row, const char* key) {
  const json* value = member(row, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) {
    // Unsigned values need their own branch: 18446744073709551615 read as a signed 64-bit value
    // would become -1 and pass the range check below.
    if (value->is_number_unsigned())
      return value->get<std::uint64_t>() > kLargest
                 ? std::nullopt
                 : std::optional<int>(static_cast<int>(value->get<std::uint64_t>()));
    const auto n = value->get<std::int64_t>();
    if (n < -static_cast<std::int64_t>(kLargest) || n > static_cast<std::int64_t>(kLargest))
      return std::nullopt;
    return static_cast<int>(n);
  }
  if (value->is_number()) {
    const double n = value->get<double>();
    // The check must precede the cast, because converting an out-of-range double to int is
    // undefined. NaN needs `isfinite`, since it compares false with any limit. The cast then drops
    // the fraction: 2.9 gives 2 and -1.5 gives -1.
    if (!std::isfinite(n) || std::abs(n) > static_cast<double>(kLargest)) return std::nullopt;
    return static_cast<int>(n);
  }
  if (value->is_string()) {
    const std::string& digits = value->get_ref<const std::string&>();
    // Nine digits reach at most 999999999, which fits an int, so `stoi` cannot throw. "007" gives
    // 7, while "-1", "1.0" and " 1" give nothing.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    return std::stoi(digits);
  }
  return std::nullopt;
}

template <typename T>
void put(json& row, const char* key, const std::optional<T>& value) {
  // An absent value adds no key at all, not a JSON null.
  if (value) row[key] = *value;
}

}  // namespace

// The values are matched to the fields by position. The three numbers share one type, so swapping
// two of them would still compile.
Stop Stop::fromRow(const json& row) {
  return Stop{optionalText(row, "BS_CODE").value_or(""),
              optionalText(row, "BS_ROAD"),
              optionalText(row, "BS_NAME"),
              optionalNumber(row, "LATITUDE"),
              optionalNumber(row, "LONGITUDE"),
              optionalNumber(row, "DISTANCE")};
}

json Stop::toRow() const {
  json row = json::object();
  // Written even when empty, as it is not optional.
  row["BS_CODE"] = BS_CODE;
  put(row, "BS_ROAD", BS_ROAD);
  put(row, "BS_NAME", BS_NAME);
  put(row, "LATITUDE", LATITUDE);
  put(row, "LONGITUDE", LONGITUDE);
  put(row, "DISTANCE", DISTANCE);
  return row;
}

Station Station::fromRow(const json& row) {
  return Station{optionalText(row, "STN_CODE").value_or(""), optionalText(row, "STN_NAME"),
                 optionalNumber(row, "LATITUDE"), optionalNumber(row, "LONGITUDE"),
                 optionalNumber(row, "DISTANCE")};
}

json Station::toRow() const {
  json row = json::object();
  row["STN_CODE"] = STN_CODE;
  put(row, "STN_NAME", STN_NAME);
  put(row, "LATITUDE", LATITUDE);
  put(row, "LONGITUDE", LONGITUDE);
  put(row, "DISTANCE", DISTANCE);
  return row;
}

// Only `SVC_NUM` falls back to an empty string; `BS_CODE` may be absent here, unlike in `Stop`.
StopService StopService::fromRow(const json& row) {
  return StopService{optionalText(row, "SVC_NUM").value_or(""),
                     integer(row, "SVC_DIR"),
                     integer(row, "SVC_SEQ"),
                     optionalText(row, "SVC_OP"),
                     optionalText(row, "BS_CODE"),
                     optionalText(row, "SVC_BS_CODE_ST"),
                     optionalText(row, "SVC_BS_CODE_END"),
                     optionalText(row, "SVC_CAT")};
}

json StopService::toRow() const {
  json row = json::object();
  row["SVC_NUM"] = SVC_NUM;
  put(row, "SVC_DIR", SVC_DIR);
  put(row, "SVC_SEQ", SVC_SEQ);
  put(row, "SVC_OP", SVC_OP);
  put(row, "BS_CODE", BS_CODE);
  put(row, "SVC_BS_CODE_ST", SVC_BS_CODE_ST);
  put(row, "SVC_BS_CODE_END", SVC_BS_CODE_END);
  put(row, "SVC_CAT", SVC_CAT);
  return row;
}

RouteStop RouteStop::fromRow(const json& row) {
  return RouteStop{optionalText(row, "SR_SVC_NUM").value_or(""),
                   integer(row, "SR_SVC_DIR"),
                   integer(row, "SR_ROUT_SEQ"),
                   optionalText(row, "SR_BS_CODE").value_or(""),
                   optionalNumber(row, "SR_DISTANCE"),
                   optionalText(row, "SVC_OP")};
}

json RouteStop::toRow() const {
  json row = json::object();
  row["SR_SVC_NUM"] = SR_SVC_NUM;
  put(row, "SR_SVC_DIR", SR_SVC_DIR);
  put(row, "SR_ROUT_SEQ", SR_ROUT_SEQ);
  row["SR_BS_CODE"] = SR_BS_CODE;
  put(row, "SR_DISTANCE", SR_DISTANCE);
  put(row, "SVC_OP", SVC_OP);
  return row;
}

Landmark Landmark::fromRow(const json& row) {
  return Landmark{optionalText(row, "CAT"), optionalText(row, "PLACE").value_or(""),
                  optionalText(row, "POSTCODE")};
}

json Landmark::toRow() const {
  json row = json::object();
  put(row, "CAT", CAT);
  row["PLACE"] = PLACE;
  put(row, "POSTCODE", POSTCODE);
  return row;
}

PostalCode PostalCode::fromRow(const json& row) {
  return PostalCode{optionalText(row, "POSTCODE"), optionalNumber(row, "LATITUDE"),
                    optionalNumber(row, "LONGITUDE")};
}

json PostalCode::toRow() const {
  // Starting from an object makes a record with no fields set come out as {} and not as null.
  json row = json::object();
  put(row, "POSTCODE", POSTCODE);
  put(row, "LATITUDE", LATITUDE);
  put(row, "LONGITUDE", LONGITUDE);
  return row;
}

TripEnd TripEnd::fromRow(const json& row) {
  return TripEnd{optionalText(row, "CODE"), optionalText(row, "NAME"),
                 optionalNumber(row, "LATITUDE"), optionalNumber(row, "LONGITUDE")};
}

json TripEnd::toRow() const {
  json row = json::object();
  put(row, "CODE", CODE);
  put(row, "NAME", NAME);
  put(row, "LATITUDE", LATITUDE);
  put(row, "LONGITUDE", LONGITUDE);
  return row;
}

// Each end becomes a nested object, and an end that is not set leaves its key out.
json Trip::toRow() const {
  json row = json::object();
  if (FROM) row["FROM"] = FROM->toRow();
  if (TO) row["TO"] = TO->toRow();
  return row;
}

}  // namespace records
