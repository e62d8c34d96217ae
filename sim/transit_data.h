#pragma once
// The transport data the simulated services answer from, read once from the plain database
// (the app's schema) and then only read, so every request thread can share it without locks.

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

struct LatLng {
  double lat = 0;
  double lng = 0;
};

struct Stop {
  std::string code;
  std::string road;
  std::string name;
  double lat = 0;
  double lng = 0;
  // Stops without a position carry 0 (or NULL) in the database.
  bool placed() const { return lat != 0 && lng != 0; }
};

struct Station {
  std::string codes;  // "NS24/NE6/CC1"
  std::string name;
  double lat = 0;
  double lng = 0;
};

// The four headway columns, in the order of the day.
enum class Period { AmPeak = 0, AmOffPeak = 1, PmPeak = 2, PmOffPeak = 3 };

// Weekday, Saturday, Sunday (and public holiday) hours of one route stop: first and last bus
// in minutes after the midnight that starts the service day (BUS_HOURS), none where the
// service does not run on that day type.
struct DayHours {
  std::optional<int> first;
  std::optional<int> last;
};
enum class DayType { Weekday = 0, Saturday = 1, Sunday = 2 };

struct RouteStop {
  int seq = 0;
  std::string code;
  double distanceKm = 0;
  int stop = -1;  // index into TransitData::stops(), -1 when the stop is unknown
  // None when the database has no hours for the stop.
  std::optional<std::array<DayHours, 3>> hours = std::nullopt;
};

struct ServiceDirection {
  std::string number;
  int direction = 1;
  std::string op;
  std::string category;
  std::string firstStop;
  std::string lastStop;
  std::array<std::string, 4> headways;  // indexed by Period
  std::vector<RouteStop> route;         // by sequence
};

// One service direction calling at a stop where riders can board: the stop's place on the
// route. A service that ends at a stop does not board there, except a loop at its start.
struct StopCall {
  int service = 0;     // index into services()
  int routeIndex = 0;  // index into that service's route
};

struct Landmark {
  std::string category;
  std::string place;
  std::string postcode;
};

class TransitData {
public:
  // Reads a plain SQLite database, or one stored as a zlib stream. nullopt with `error` set
  // when the file cannot be read or lacks the bus tables.
  static std::optional<TransitData> load(const std::filesystem::path& path, std::string& error);

  const std::vector<Stop>& stops() const { return stops_; }
  const Stop* stop(std::string_view code) const;
  const std::vector<Station>& stations() const { return stations_; }
  const std::vector<ServiceDirection>& services() const { return services_; }
  const std::vector<StopCall>& callsAt(std::string_view code) const;
  const std::vector<Landmark>& landmarks() const { return landmarks_; }
  std::optional<LatLng> postcode(std::string_view code) const;
  // The day type of a Singapore day number (days since 1970-01-01): public holidays run on
  // Sunday hours.
  DayType dayType(long long day) const;

  // Building by hand (the loader uses these too); finish() links routes to stops and
  // indexes the calls.
  void addStop(Stop stop);
  void addStation(Station station);
  void addService(ServiceDirection service);
  void addRouteStop(std::string_view number, int direction, RouteStop routeStop);
  void addLandmark(Landmark landmark);
  void addPostcode(std::string code, LatLng position);
  void addHoliday(long long day) { holidays_.insert(day); }
  void finish();

private:
  std::vector<Stop> stops_;
  std::vector<Station> stations_;
  std::vector<ServiceDirection> services_;
  std::vector<Landmark> landmarks_;
  std::unordered_map<std::string, int> stopIndex_;
  std::unordered_map<std::string, int> serviceIndex_;  // "number/direction"
  std::unordered_map<std::string, std::vector<StopCall>> calls_;
  std::unordered_map<std::string, LatLng> postcodes_;
  std::set<long long> holidays_;
};

}  // namespace sim
