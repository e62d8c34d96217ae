/*
 * Turns the planner's options and legs into plain records, and words their values as the short
 * texts the rows show. legOf and optionOf do the rounding, so toRow and the texts start from whole
 * numbers; optionRecord and legRecord chain the two steps. Places go both ways: placeRecord writes
 * what placeOf reads back and checks. The functions share no state and need no order of calls.
 * Minutes and distances from the planner that are negative or not finite become 0.
 */
#include "screens/TripRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screens/RowFields.h"

using nlohmann::json;

namespace trip_records {

namespace {

// The finite check comes first because rounding an infinity to a long has no defined result.
// Halves round up: 2.5 gives 3, while 0.4 and -3 both give 0.
long wholeMinutes(double minutes) {
  return std::isfinite(minutes) ? std::lround(std::max(0.0, minutes)) : 0;
}

}  // namespace

const char* modeName(TripMode mode) {
  switch (mode) {
    case TripMode::BUS:
      return "BUS";
    case TripMode::RAIL:
      return "RAIL";
    case TripMode::WALK:
      break;
  }
  return "WALK";
}

// Kilometres become whole metres here, so 0.32 gives 320. The initialisers must follow the member
// order of Leg, or this does not compile.
Leg legOf(const TripLeg& leg) {
  return {.MODE = modeName(leg.mode),
          .SERVICE = leg.service,
          .DIRECTION = leg.direction,
          .FROM = leg.fromCode,
          .TO = leg.toCode,
          .FROM_NAME = leg.fromName,
          .TO_NAME = leg.toName,
          .STOPS = leg.stops,
          .MINUTES = wholeMinutes(leg.minutes),
          .WAIT = wholeMinutes(leg.waitMinutes),
          .METRES = std::isfinite(leg.km) ? std::lround(std::max(0.0, leg.km) * 1000) : 0};
}

json Leg::toRow() const {
  return {{"MODE", MODE},       {"SERVICE", SERVICE}, {"DIRECTION", DIRECTION},
          {"FROM", FROM},       {"TO", TO},           {"FROM_NAME", FROM_NAME},
          {"TO_NAME", TO_NAME}, {"STOPS", STOPS},     {"MINUTES", MINUTES},
          {"WAIT", WAIT},       {"METRES", METRES}};
}

Option optionOf(const TripOption& option) {
  Option shown{.MINUTES = wholeMinutes(option.totalMinutes),
               .LEAVE_IN = wholeMinutes(option.leaveInMinutes),
               .TRANSFERS = option.transfers,
               .FARE = option.fareCents,
               .DEPART = option.departMs,
               .ARRIVE = option.arriveMs};
  for (const TripLeg& leg : option.legs) shown.LEGS.push_back(legOf(leg));
  return shown;
}

// A fare that is not known is written as null, so the key is still in the row and fareText can be
// handed the value as it stands.
json Option::toRow() const {
  json legs = json::array();
  for (const Leg& leg : LEGS) legs.push_back(leg.toRow());
  return {{"MINUTES", MINUTES},     {"LEAVE_IN", LEAVE_IN},
          {"TRANSFERS", TRANSFERS}, {"FARE", FARE ? json(*FARE) : json(nullptr)},
          {"DEPART", DEPART},       {"ARRIVE", ARRIVE},
          {"LEGS", std::move(legs)}};
}

json legRecord(const TripLeg& leg) {
  return legOf(leg).toRow();
}

json optionRecord(const TripOption& option) {
  return optionOf(option).toRow();
}

std::optional<TripPlace> placeOf(const json& record) {
  if (!record.is_object()) return std::nullopt;
  const std::optional<double> lat = row_fields::number(record, "LATITUDE");
  const std::optional<double> lng = row_fields::number(record, "LONGITUDE");
  // The optionals are tested before they are read. The limits themselves pass: latitude 90 with
  // longitude -180 is a place.
  if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng) || std::abs(*lat) > 90 ||
      std::abs(*lng) > 180)
    return std::nullopt;
  TripPlace place;
  place.latitude = *lat;
  place.longitude = *lng;
  place.code = row_fields::text(record, "CODE");
  place.name = row_fields::text(record, "NAME");
  return place;
}

json placeRecord(const TripPlace& place) {
  return {{"LATITUDE", place.latitude},
          {"LONGITUDE", place.longitude},
          {"CODE", place.code},
          {"NAME", place.name}};
}

std::string leaveText(double minutes) {
  const long whole = wholeMinutes(minutes);
  return whole == 0 ? "Leave now" : "Leave in " + std::to_string(whole) + " min";
}

std::string minutesText(double minutes) {
  return std::to_string(wholeMinutes(minutes)) + " min";
}

std::string fareText(const json& cents) {
  // Null, text and fractions give an empty string, as does a negative amount. 178 gives S$1.78,
  // and 5 gives S$0.05 because the cents are padded to two digits.
  if (!cents.is_number_integer()) return {};
  const long long value = cents.get<long long>();
  if (value < 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "S$%lld.%02lld", value / 100, value % 100);
  return text;
}

std::string transferText(int transfers) {
  if (transfers <= 0) return "No transfer";
  return std::to_string(transfers) + (transfers == 1 ? " transfer" : " transfers");
}

std::string metresText(double metres) {
  if (!std::isfinite(metres) || metres < 0) metres = 0;
  if (metres < 1000) return std::to_string(std::lround(metres)) + " m";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f km", metres / 1000);
  return text;
}

// Goes through the leg's row, so that a typed leg and its record are worded by the same code.
std::string legDetailText(const Leg& leg) {
  return legDetailText(leg.toRow());
}

std::string legDetailText(const json& leg) {
  const std::string mode = row_fields::text(leg, "MODE");
  const long minutes = std::lround(row_fields::number(leg, "MINUTES").value_or(0));
  const std::string ride = std::to_string(minutes) + " min";
  // A walk returns before stops and waiting are read, as it shows neither.
  if (mode == "WALK")
    return "Walk " + metresText(row_fields::number(leg, "METRES").value_or(0)) + ", " + ride;
  const long stops = std::lround(row_fields::number(leg, "STOPS").value_or(0));
  std::string text = std::to_string(stops) + (stops == 1 ? " stop, " : " stops, ") + ride;
  const long wait = std::lround(row_fields::number(leg, "WAIT").value_or(0));
  if (wait > 0) text += ", wait " + std::to_string(wait) + " min";
  return text;
}

}  // namespace trip_records
