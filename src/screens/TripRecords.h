#pragma once
// The planner's answer as the trip screen keeps it: one typed record per option and per leg
// (`Option`, `Leg`, their members named by the system's upper-case keys), whose `toRow` is the
// row the screen dump prints, so that rows, dumps and the screen read the same values; and
// the texts the rows show. Minutes are whole (rounded to the nearest), fares whole cents.
//
//   option  {"MINUTES": 42, "LEAVE_IN": 4, "TRANSFERS": 1, "FARE": 178 | null,
//            "DEPART": ms, "ARRIVE": ms, "LEGS": [leg, ...]}
//   leg     {"MODE": "WALK" | "BUS" | "RAIL", "SERVICE": "7" | "NS" | "", "DIRECTION": 1,
//            "FROM": "08057", "TO": "...", "FROM_NAME": "...", "TO_NAME": "...",
//            "STOPS": 5, "MINUTES": 12, "WAIT": 4, "METRES": 320}
//
// A place (an end of a trip) is {"LATITUDE", "LONGITUDE", "CODE", "NAME"}; the device's
// position is no place at all (absent or null).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/trip/TripPlan.h"

namespace trip_records {

// A leg as its row shows it; `toRow` gives its record above.
struct Leg {
  std::string MODE{};
  std::string SERVICE{};
  int DIRECTION = 0;
  std::string FROM{};
  std::string TO{};
  std::string FROM_NAME{};
  std::string TO_NAME{};
  int STOPS = 0;
  long MINUTES = 0;
  long WAIT = 0;
  long METRES = 0;

  nlohmann::json toRow() const;
  bool operator==(const Leg&) const = default;
};

// An option as its row shows it, with its legs; FARE none where the fare is not known.
struct Option {
  long MINUTES = 0;
  long LEAVE_IN = 0;
  int TRANSFERS = 0;
  std::optional<int> FARE{};
  double DEPART = 0;
  double ARRIVE = 0;
  std::vector<Leg> LEGS{};

  nlohmann::json toRow() const;
  bool operator==(const Option&) const = default;
};

Option optionOf(const TripOption& option);
Leg legOf(const TripLeg& leg);
nlohmann::json optionRecord(const TripOption& option);
nlohmann::json legRecord(const TripLeg& leg);
const char* modeName(TripMode mode);

// The place of a record, or none when it is not one with a finite position inside the
// earth's bounds.
std::optional<TripPlace> placeOf(const nlohmann::json& record);
nlohmann::json placeRecord(const TripPlace& place);

// "Leave now", "Leave in 4 min".
std::string leaveText(double minutes);
// "42 min".
std::string minutesText(double minutes);
// "S$1.78"; empty for none.
std::string fareText(const nlohmann::json& cents);
// "No transfer", "1 transfer", "2 transfers".
std::string transferText(int transfers);
// "320 m", "1.2 km".
std::string metresText(double metres);
// What a leg row says under its name: "5 stops, 12 min, wait 4 min", "Walk 320 m, 5 min".
std::string legDetailText(const nlohmann::json& leg);
std::string legDetailText(const Leg& leg);

}  // namespace trip_records
