#pragma once
// Door-to-door trips by bus, rail and short walks, planned on the device from the shipped
// network: what a rider asks (TripQuery) and what the planner answers (TripResult).
//
// The planner is built once from the database's tables (TripPlanner::loadAsync) and then
// answers each query synchronously, in milliseconds, without touching the database.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One end of a trip: a position, with the code it was picked by where there is one.
struct TripPlace {
  double latitude = 0;
  double longitude = 0;
  // A bus stop ("08057"), a station ("NS24" or "NS24/NE6/CC1"), a postal code ("608549"), or
  // empty for the device's position.
  std::string code;
  // What the rider sees for this end ("Jem", "Dhoby Ghaut"); empty for "your position".
  std::string name;
};

struct TripQuery {
  TripPlace from;
  TripPlace to;
  // The moment of departure, epoch milliseconds; the day of travel, its day type (public
  // holidays run on Sunday hours) and the fare revision in force follow from it, in
  // Singapore time.
  double departMs = 0;
};

enum class TripMode { WALK, BUS, RAIL };

struct TripLeg {
  TripMode mode = TripMode::WALK;
  // The bus service ("7", "14e") or the rail line ("NS", "EW", "BP"); empty for a walk.
  std::string service;
  // The bus service's direction (1 or 2); 0 for rail and walks.
  int direction = 0;
  // Stop codes for a bus, station codes for rail ("NS24"); for a walk, the code of the stop
  // or station it starts or ends at, or the end's own code (empty for the device's position).
  std::string fromCode;
  std::string toCode;
  std::string fromName;
  std::string toName;
  // Stops (bus) or stations (rail) ridden to, the boarding one not counted; 0 for a walk.
  int stops = 0;
  // Minutes of the leg: the wait before boarding and the ride, or the walk.
  double waitMinutes = 0;
  double minutes = 0;  // ride or walk, without the wait
  double km = 0;
  // When the leg starts (boarding, or the walk's first step) and ends, epoch milliseconds.
  double startMs = 0;
  double endMs = 0;
};

struct TripOption {
  std::vector<TripLeg> legs;
  double departMs = 0;  // when the rider sets off from the start
  double arriveMs = 0;
  double totalMinutes = 0;  // from the query's moment to arrival
  // "Leave in N min": how long the rider can stay before setting off and still make the
  // first boarding.
  double leaveInMinutes = 0;
  // Transfers as the fare rules count them: a change of line inside one station is none.
  int transfers = 0;
  // The journey's adult card fare, in cents, by the revision in force that day; none where a
  // leg rides a service with no known table (express) or no revision is known for the day.
  std::optional<int> fareCents;
  // The fare distance: rail and basic bus legs summed, km.
  double fareKm = 0;
};

enum class TripProblem {
  NONE,
  // Nothing arrives within the limits (MAX_TRANSFERS, MAX_MINUTES).
  NOT_FOUND,
  // An end lies outside Singapore.
  OUTSIDE_SINGAPORE,
  // The planner's tables are not loaded (or failed to load).
  NOT_READY,
};

struct TripResult {
  // The best options, earliest arrival first, at most MAX_OPTIONS.
  std::vector<TripOption> options;
  TripProblem problem = TripProblem::NONE;
};

class TripNetwork;

class TripPlanner {
public:
  static constexpr int MAX_TRANSFERS = 5;
  static constexpr int MAX_MINUTES = 120;
  static constexpr int MAX_OPTIONS = 3;
  // Walks between stops, stations and the two ends.
  static constexpr double MAX_WALK_METRES = 400;
  static constexpr double WALK_DETOUR = 1.3;
  static constexpr double WALK_KMH = 4.8;
  static constexpr double RAIL_WAIT_MINUTES = 2.5;

  explicit TripPlanner(std::shared_ptr<const TripNetwork> network);

  TripResult plan(const TripQuery& query) const;

  // The tables it plans over; null when it has none.
  const TripNetwork* network() const { return mNetwork.get(); }

  // Bytes held by the planner's tables.
  std::size_t tableBytes() const;

  // Reads the tables and builds the planner on a worker thread, beside the app's database
  // connection (SQL::readAside), and hands the planner to `done` on the app's thread; null
  // when the tables could not be read or make no network.
  static void loadAsync(std::function<void(std::shared_ptr<const TripPlanner>)> done);

private:
  std::shared_ptr<const TripNetwork> mNetwork;
};
