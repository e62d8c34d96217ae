#pragma once
// The planner's tables: bus stops and rail stations as one list of places, every bus service
// direction as a route over its stops with their distances and hours, the walks between
// places, and the rail network's station-to-station riding times and distances. Built once
// from the database's rows (TripTables) and then only read.
//
// The wait, ride and walk functions here are the planner's whole model of time: the planner
// and any check of it use exactly these.
//
// Times are minutes after the midnight that starts the service day (ServiceDay), so a trip
// after midnight goes on past 1440.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/DayFares.h"
#include "net/ServiceDay.h"

struct TripTables;

class TripNetwork {
public:
  // Parts of the day by the headways the data publishes (AM peak 06:30-08:30, AM off-peak
  // to 16:59, PM peak 17:00-19:00, PM off-peak after), with the early morning before the AM
  // peak and the late night from 22:00 apart for the riding speeds.
  enum class Period : std::uint8_t { EARLY, AM_PEAK, AM_OFF, PM_PEAK, PM_OFF, LATE };
  static Period periodAt(double minute);

  // The letters a rail code starts with: its line ("NS" of "NS24", "STC" of a hub).
  static std::string_view linePrefix(std::string_view code);

  // Network-wide riding speeds assumed at the peaks and off-peak, km/h; a route's own speeds
  // at those times are its early-morning speed scaled by these over the median early speed.
  static constexpr double PEAK_KMH = 16;
  static constexpr double OFF_PEAK_KMH = 19;
  // Route speeds derived from the first and last buses are kept within these bounds; outside
  // them the times are taken as not telling (a timetable that repeats one minute all along).
  static constexpr double MIN_DERIVED_KMH = 10;
  static constexpr double MAX_DERIVED_KMH = 45;
  // Minutes added for each change of line inside a station: the wait for the next train, as
  // at the entry. No less, or leaving and entering again would beat staying inside.
  static constexpr double RAIL_CHANGE_MINUTES = 2.5;
  // The rail runs from its first to its last trains, service-day minutes (the data holds no
  // rail hours; these are the usual first and last trains).
  static constexpr int RAIL_FIRST_MINUTE = 5 * 60 + 30;
  static constexpr int RAIL_LAST_MINUTE = 24 * 60;

  enum class Category : std::uint8_t { TRUNK, FEEDER, INDUSTRIAL, EXPRESS, OTHER };

  struct Place {
    double latitude = 0;
    double longitude = 0;
    std::string code;  // stop code, or a station's codes joined by "/"
    std::string name;
    int station = -1;  // index into the stations, for a rail station
  };
  struct Route {
    std::string service;
    int direction = 0;
    Category category = Category::TRUNK;
    std::string categoryText;  // as the data gives it ("TRUNK", "CITY_LINK")
    // Half-headway waits by period (AM peak, AM off-peak, PM peak, PM off-peak), minutes; a
    // negative value: no service in that period.
    float wait[4] = {-1, -1, -1, -1};
    float earlyKmh = 0;
    float lateKmh = 0;
    std::uint32_t first = 0;  // into routeStops
    std::uint32_t count = 0;
  };
  // Service-day minutes; NO_HOURS where the service does not run on that day type.
  static constexpr std::int16_t NO_HOURS = -1;
  static constexpr std::int16_t HOURS_UNKNOWN = -2;
  struct RouteStop {
    std::int32_t place = 0;
    float km = 0;
    // First and last bus on weekdays, Saturdays, Sundays.
    std::int16_t firstBus[3] = {HOURS_UNKNOWN, HOURS_UNKNOWN, HOURS_UNKNOWN};
    std::int16_t lastBus[3] = {HOURS_UNKNOWN, HOURS_UNKNOWN, HOURS_UNKNOWN};
  };
  struct RouteAt {
    std::int32_t route = 0;
    std::int32_t index = 0;  // position in the route
  };
  struct Walk {
    std::int32_t place = 0;
    float minutes = 0;
  };
  // One link of the rail graph between codes; a change inside a station when `change`.
  struct RailLink {
    std::int32_t to = 0;
    float minutes = 0;
    float km = 0;
    bool change = false;
  };

  // Builds the tables; the reason it cannot when the rows do not make a network.
  static platform::Expected<TripNetwork> build(const TripTables& tables);

  // --- The model of time ---

  // When a rider at the stop at `minute` boards the route there: half the headway of the
  // period later, not before the first bus; none after the last bus, on a day type or in a
  // period without service, or at the route's last stop.
  std::optional<double> boarding(int route, int index, double minute,
                                 ServiceDay::DayType day) const;
  // Half the headway of the route's period at `minute`; negative when it has no service then.
  double regularWait(int route, double minute) const;
  // Minutes to ride from the route's stop `index` to the next one, setting off at `minute`.
  double rideMinutes(int route, int index, double minute) const;
  // When a rider at a station at `minute` is on a train: RAIL_WAIT later, within the rail's
  // hours; none outside them.
  static std::optional<double> railBoarding(double minute);
  static double walkMinutes(double metres);
  static double metresBetween(double lat1, double lon1, double lat2, double lon2);

  // --- The tables ---

  const std::vector<Place>& places() const { return mPlaces; }
  int stopCount() const { return mStopCount; }
  const std::vector<Route>& routes() const { return mRoutes; }
  const RouteStop& stopOf(int route, int index) const {
    return mRouteStops[mRoutes[static_cast<std::size_t>(route)].first +
                       static_cast<std::size_t>(index)];
  }
  // The routes that stop at a place, with the position of the stop in each.
  std::pair<const RouteAt*, const RouteAt*> routesAt(int place) const;
  // The places within MAX_WALK_METRES of a place, with the walk's minutes.
  std::pair<const Walk*, const Walk*> walksFrom(int place) const;
  // The places within `metres` of a position, nearest first; the nearest one alone when
  // none is that near.
  std::vector<Walk> placesNear(double latitude, double longitude, double metres) const;
  // The place of a stop or station code (any single code of a station); -1 when unknown.
  int placeOf(std::string_view code) const;

  // Rail stations: the place of each, its codes' nodes, and between two stations the riding
  // minutes (with the change allowance inside stations) and the shortest distance.
  int stationCount() const { return static_cast<int>(mStationPlaces.size()); }
  int stationPlace(int station) const { return mStationPlaces[static_cast<std::size_t>(station)]; }
  // Riding minutes from boarding at one station to leaving at another; negative when no
  // line joins them.
  double railMinutes(int from, int to) const { return mRailMinutes[pairIndex(from, to)]; }
  float railKm(int from, int to) const { return mRailKm[pairIndex(from, to)]; }
  float railHigherKm(int from, int to) const { return mRailHigherKm[pairIndex(from, to)]; }
  // The rail graph: nodes are single codes ("NS24", and branch nodes such as "CG").
  const std::vector<std::string>& railCodes() const { return mRailCodes; }
  const std::vector<std::vector<RailLink>>& railLinks() const { return mRailLinks; }
  // The station of a rail node; -1 for a branch node.
  int stationOfNode(int node) const { return mNodeStation[static_cast<std::size_t>(node)]; }
  const std::vector<int>& nodesOfStation(int station) const {
    return mStationNodes[static_cast<std::size_t>(station)];
  }
  // The codes of the fastest ride between two stations, boarding code first.
  std::vector<int> railPath(int from, int to) const;

  const std::set<std::string>& holidays() const { return mHolidays; }
  const DayFares& fares() const { return mFares; }
  // The median early speed over the routes whose first buses tell it, km/h.
  double medianEarlyKmh() const { return mMedianEarlyKmh; }
  double medianLateKmh() const { return mMedianLateKmh; }
  std::size_t tableBytes() const;

private:
  std::size_t pairIndex(int from, int to) const {
    return static_cast<std::size_t>(from) * mStationPlaces.size() + static_cast<std::size_t>(to);
  }
  void buildWalks();
  void buildRail();
  // Riding minutes from every code of `from` (the change allowance by `change`) to each
  // node, with the node each was reached from.
  void railSearch(int from, bool byDistance, std::vector<double>& cost, std::vector<int>& via,
                  std::vector<double>* higherKm) const;

  std::vector<Place> mPlaces;
  int mStopCount = 0;
  std::vector<Route> mRoutes;
  std::vector<RouteStop> mRouteStops;
  std::vector<std::uint32_t> mRoutesAtStart;
  std::vector<RouteAt> mRoutesAt;
  std::vector<std::uint32_t> mWalksStart;
  std::vector<Walk> mWalks;
  // Places by grid cell, for the nearest places of a position.
  double mCellDegrees = 0.004;
  double mMinLat = 0, mMinLon = 0;
  int mCellsX = 0, mCellsY = 0;
  std::vector<std::uint32_t> mCellStart;
  std::vector<std::int32_t> mCellPlaces;
  std::vector<std::pair<std::string, std::int32_t>> mCodes;  // sorted, for placeOf

  std::vector<int> mStationPlaces;
  std::vector<std::vector<int>> mStationNodes;
  std::vector<std::string> mRailCodes;
  std::vector<std::vector<RailLink>> mRailLinks;
  std::vector<int> mNodeStation;
  std::vector<double> mRailMinutes;
  std::vector<float> mRailKm;
  std::vector<float> mRailHigherKm;

  std::set<std::string> mHolidays;
  DayFares mFares;
  double mMedianEarlyKmh = 0;
  double mMedianLateKmh = 0;
  double mPeakFactor = 1;
  double mOffPeakFactor = 1;
};
