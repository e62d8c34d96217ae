#pragma once
// The records the app passes between its parts, one struct per kind of row. Members carry the
// database's column names (and the aliases the statements give them), so a misspelt field is
// a compile error, not a null found at run time.
//
// Rows arrive as JSON objects keyed by column name (SQL's answers, stored bookmarks) and are
// read into records once, where they arrive: `fromRow` takes a member when the row holds a
// value of the column's type and leaves it empty otherwise (absent, null, another type).
// `toRow` writes back exactly the members that hold a value, so a record read from a row gives
// the row again (a null column comes back absent; every reader treats both alike).
//
// All kinds live in one header: they are small, share the two readers, and are what the
// screens' parameters choose between (`ScreenRecord`).

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace records {

// A row of BUS_STOPS; DISTANCE is added by the statements that sort stops by distance.
struct Stop {
  std::string BS_CODE{};
  std::optional<std::string> BS_ROAD{};
  std::optional<std::string> BS_NAME{};
  std::optional<double> LATITUDE{};
  std::optional<double> LONGITUDE{};
  std::optional<double> DISTANCE{};

  static Stop fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const Stop&) const = default;
};

// A row of MRT_STATIONS (STN_CODE holds one code, or several joined by "/" at an interchange).
struct Station {
  std::string STN_CODE{};
  std::optional<std::string> STN_NAME{};
  std::optional<double> LATITUDE{};
  std::optional<double> LONGITUDE{};
  std::optional<double> DISTANCE{};

  static Station fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const Station&) const = default;
};

// One direction of a bus service (BUS_SERVICES, under the SVC_ aliases), and, when it is seen
// from a stop, that stop (BS_CODE) and the stop's place along the route (SVC_SEQ).
struct StopService {
  std::string SVC_NUM{};
  std::optional<int> SVC_DIR{};
  std::optional<int> SVC_SEQ{};
  std::optional<std::string> SVC_OP{};
  std::optional<std::string> BS_CODE{};
  std::optional<std::string> SVC_BS_CODE_ST{};
  std::optional<std::string> SVC_BS_CODE_END{};
  std::optional<std::string> SVC_CAT{};

  static StopService fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const StopService&) const = default;
};

// A row of BUS_ROUTES: one stop of one service direction, with its operator (SVC_OP).
struct RouteStop {
  std::string SR_SVC_NUM{};
  std::optional<int> SR_SVC_DIR{};
  std::optional<int> SR_ROUT_SEQ{};
  std::string SR_BS_CODE{};
  std::optional<double> SR_DISTANCE{};
  std::optional<std::string> SVC_OP{};

  static RouteStop fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const RouteStop&) const = default;
};

// A row of LANDMARKS.
struct Landmark {
  std::optional<std::string> CAT{};
  std::string PLACE{};
  std::optional<std::string> POSTCODE{};

  static Landmark fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const Landmark&) const = default;
};

// A row of POSTCODES: where a postal code lies.
struct PostalCode {
  std::optional<std::string> POSTCODE{};
  std::optional<double> LATITUDE{};
  std::optional<double> LONGITUDE{};

  static PostalCode fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const PostalCode&) const = default;
};

// One end of a trip the rider asks for: a stop or station by its code, or a place (a postal
// code, a landmark) by its position.
struct TripEnd {
  std::optional<std::string> CODE{};
  std::optional<std::string> NAME{};
  std::optional<double> LATITUDE{};
  std::optional<double> LONGITUDE{};

  static TripEnd fromRow(const nlohmann::json& row);
  nlohmann::json toRow() const;
  bool operator==(const TripEnd&) const = default;
};

// A trip asked for: from FROM (the device's position when there is none) to TO.
struct Trip {
  std::optional<TripEnd> FROM{};
  std::optional<TripEnd> TO{};

  nlohmann::json toRow() const;
  bool operator==(const Trip&) const = default;
};

}  // namespace records

// The record a screen is opened for (its `DATA`).
using ScreenRecord =
    std::variant<records::Stop, records::Station, records::StopService, records::Trip>;
