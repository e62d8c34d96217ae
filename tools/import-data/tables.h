#pragma once
// The rows of the shipped database, one struct per table, as the importer writes them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace import_data {

struct BusStopRow {
  std::string code;
  std::string road;
  std::string name;
  // Empty means no position is known, which differs from a coordinate of 0.
  std::optional<double> latitude;
  std::optional<double> longitude;
};

struct BusServiceRow {
  std::string number;
  std::int64_t direction = 0;
  std::string firstStop;
  std::string lastStop;
  std::string op;
  std::string category;
  std::string amPeak;
  std::string amOffPeak;
  std::string pmPeak;
  std::string pmOffPeak;
};

struct BusRouteRow {
  std::string number;
  std::int64_t direction = 0;
  std::int64_t sequence = 0;
  std::string stop;
  std::optional<double> distance;
  // First and last buses on weekdays, Saturdays and Sundays (service_hours.h); none when
  // the source record gives no hours.
  std::optional<std::array<std::optional<int>, 6>> hours;
};

// For an interchange, code holds the joined codes, such as "NS24/NE6/CC1", and the position is
// their mean.
struct StationRow {
  std::string code;
  std::string name;
  double latitude = 0;
  double longitude = 0;
};

struct LandmarkRow {
  std::string category;
  std::string place;
  std::string postcode;
};

struct PostcodeRow {
  std::string postcode;
  double latitude = 0;
  double longitude = 0;
};

struct HolidayRow {
  std::string date;  // YYYY-MM-DD
  std::string name;
};

struct Tables {
  // PRAGMA user_version of the file: the release stamp (0 for none).
  int releaseStamp = 0;
  std::vector<BusStopRow> busStops;
  std::vector<BusServiceRow> busServices;
  std::vector<BusRouteRow> busRoutes;
  std::vector<StationRow> stations;
  std::vector<LandmarkRow> landmarks;
  std::vector<PostcodeRow> postcodes;
  std::vector<HolidayRow> holidays;
};

}  // namespace import_data
