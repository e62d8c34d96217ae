/*
 * Turns the journeys found by the search into the options shown to the rider, and loads the
 * network they are planned on. TripPlanner::plan checks the query, finds the places in walking
 * reach of both ends, runs TripSearch once and picks the numbers of rides worth offering.
 * OptionBuilder then rewrites the steps of each picked journey as legs with clock times, waits,
 * distances and a fare. Steps count in service-day minutes, while the query and the finished
 * option use milliseconds; both clocks are tied together at the moment of departure. loadAsync
 * must deliver a network first, as a planner holding none answers NOT_READY.
 */
#include "core/trip/TripPlan.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/SQL.h"
#include "core/ai/Graph.h"
#include "core/trip/TripNetwork.h"
#include "core/trip/TripSearch.h"
#include "core/trip/TripTables.h"
#include "platform/codec/class_aliases.h"
#include "platform/device/directories.h"
#include "platform/runtime/runtime.h"
#include "platform/sql/sqlite_db.h"

namespace {

constexpr double kMinuteMs = 60000;
// An option with more transfers must arrive at least this much earlier than one with fewer.
constexpr double kWorthAChangeMinutes = 3;
// Walks shorter than this (a few metres inside one stop's shelter) are not shown.
constexpr double kShownWalkMinutes = 0.1;

// Singapore's main island and its near islands, with a margin; beyond this nothing is
// planned.
constexpr double kSouth = 1.15;
constexpr double kNorth = 1.48;
constexpr double kWest = 103.59;
constexpr double kEast = 104.09;

// The bounds themselves count as inside. A NaN coordinate fails every comparison and so is taken
// as outside.
bool inSingapore(const TripPlace& place) {
  return place.latitude >= kSouth && place.latitude <= kNorth && place.longitude >= kWest &&
         place.longitude <= kEast;
}

// The line a link between two codes runs on: their prefix, or where one end is a hub without
// a number of its own ("STC", "PTC", the branch node "CG"), the other's.
std::string lineOf(std::string_view a, std::string_view b) {
  const std::string_view pa = TripNetwork::linePrefix(a);
  const std::string_view pb = TripNetwork::linePrefix(b);
  if (pa == pb) return std::string(pa);
  // A prefix as long as its code means the code has no number, so the other end names the line:
  // "STC" and "SW1" give "SW", in either order.
  return std::string(pa.size() == a.size() ? pb : pa);
}

// Keeps references to the network and the query, so both must outlive it. The start minute has to
// be the same instant as the query's departMs, since msAt measures every time from that pair.
class OptionBuilder {
public:
  OptionBuilder(const TripNetwork& net, const TripQuery& query, double startMinute)
      : mNet(net), mQuery(query), mStartMinute(startMinute) {}

  // With a start at minute 480, minute 495 becomes departMs plus 15 * 60000 = 900000 ms. Minutes
  // past 1440 need no special case, as only the difference counts.
  double msAt(double minute) const { return mQuery.departMs + (minute - mStartMinute) * kMinuteMs; }

  // Legs are first laid out as the search timed them, then the slack before the first ride is
  // moved in front of the departure. The total still runs from the query's time, so it includes
  // that slack. With no steps the arrival is the start itself.
  TripOption build(const std::vector<TripSearch::Step>& steps) {
    TripOption option;
    int rides = 0;
    for (const TripSearch::Step& step : steps) {
      switch (step.kind) {
        case TripSearch::Step::Kind::WALK:
          addWalk(option, step, steps.size() == 1);
          break;
        case TripSearch::Step::Kind::BUS:
          ++rides;
          addBus(option, step);
          break;
        case TripSearch::Step::Kind::RAIL:
          ++rides;
          addRail(option, step);
          break;
      }
    }
    // A journey without rides has 0 transfers rather than -1.
    option.transfers = rides > 0 ? rides - 1 : 0;
    const double arrive = steps.empty() ? mStartMinute : steps.back().endMinute;
    option.arriveMs = msAt(arrive);
    option.totalMinutes = arrive - mStartMinute;
    option.leaveInMinutes = leaveIn(steps);
    option.departMs = mQuery.departMs + option.leaveInMinutes * kMinuteMs;
    // The rider sets off later by the slack: the first walk moves, the first wait shrinks.
    if (option.leaveInMinutes > 0) {
      for (TripLeg& leg : option.legs) {
        if (leg.mode == TripMode::WALK) {
          leg.startMs += option.leaveInMinutes * kMinuteMs;
          leg.endMs += option.leaveInMinutes * kMinuteMs;
          continue;
        }
        // The first ride ends the loop: it still boards at the same time, so later legs keep their
        // times. A wait of 14.5 minutes with a slack of 9 becomes 5.5.
        leg.waitMinutes -= option.leaveInMinutes;
        break;
      }
    }
    fare(option, steps);
    return option;
  }

private:
  // A negative place is one of the query's own ends, not a row of the network; the caller passes
  // the end that fits its side of the step.
  std::string codeOf(int place, const TripPlace& end) const {
    return place < 0 ? end.code : mNet.places()[static_cast<std::size_t>(place)].code;
  }
  std::string nameOf(int place, const TripPlace& end) const {
    return place < 0 ? end.name : mNet.places()[static_cast<std::size_t>(place)].name;
  }

  void addWalk(TripOption& option, const TripSearch::Step& step, bool only) const {
    const double minutes = step.endMinute - step.boardMinute;
    // A walk that is the whole journey is kept however short, so that the option still has a leg.
    if (minutes < kShownWalkMinutes && !only) return;
    TripLeg leg;
    leg.mode = TripMode::WALK;
    leg.fromCode = codeOf(step.fromPlace, mQuery.from);
    leg.fromName = nameOf(step.fromPlace, mQuery.from);
    leg.toCode = codeOf(step.toPlace, mQuery.to);
    leg.toName = nameOf(step.toPlace, mQuery.to);
    leg.minutes = minutes;
    // The step holds no distance, so it is worked back from the minutes at the walking speed.
    leg.km = minutes / 60 * TripPlanner::WALK_KMH;
    leg.startMs = msAt(step.boardMinute);
    leg.endMs = msAt(step.endMinute);
    option.legs.push_back(std::move(leg));
  }

  void addBus(TripOption& option, const TripSearch::Step& step) const {
    const TripNetwork::Route& route = mNet.routes()[static_cast<std::size_t>(step.route)];
    TripLeg leg;
    leg.mode = TripMode::BUS;
    leg.service = route.service;
    leg.direction = route.direction;
    leg.fromCode = codeOf(step.fromPlace, mQuery.from);
    leg.fromName = nameOf(step.fromPlace, mQuery.from);
    leg.toCode = codeOf(step.toPlace, mQuery.to);
    leg.toName = nameOf(step.toPlace, mQuery.to);
    // For a bus, the step's indexes are positions along the route: boarding at 4 and alighting at
    // 9 rides 5 stops, and the difference of the two running distances is the length ridden.
    leg.stops = step.alightIndex - step.boardIndex;
    leg.waitMinutes = step.boardMinute - step.readyMinute;
    leg.minutes = step.endMinute - step.boardMinute;
    leg.km =
        mNet.stopOf(step.route, step.alightIndex).km - mNet.stopOf(step.route, step.boardIndex).km;
    leg.startMs = msAt(step.boardMinute);
    leg.endMs = msAt(step.endMinute);
    option.legs.push_back(std::move(leg));
  }

  // One leg per line ridden; a change inside a station starts the next with its allowance as
  // the wait.
  void addRail(TripOption& option, const TripSearch::Step& step) const {
    const std::vector<int> path = mNet.railPath(step.boardIndex, step.alightIndex);
    const auto& codes = mNet.railCodes();
    const auto& links = mNet.railLinks();
    double minute = step.boardMinute;
    double wait = step.boardMinute - step.readyMinute;
    TripLeg leg;
    bool open = false;
    // The latest node on the path that belongs to a station. It stands in for a branch node, which
    // has no station, when a leg starts or ends there.
    int lastStationNode = path.empty() ? -1 : path.front();
    // Ends the open leg at the current minute, and does nothing when none is open, so a path that
    // starts or ends with a change adds no empty leg.
    auto close = [&](int node) {
      if (!open) return;
      leg.toCode = codes[static_cast<std::size_t>(node)];
      leg.toName = stationName(node);
      leg.endMs = msAt(minute);
      option.legs.push_back(leg);
      open = false;
    };
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const int a = path[i];
      const int b = path[i + 1];
      const TripNetwork::RailLink* link = nullptr;
      for (const auto& candidate : links[static_cast<std::size_t>(a)]) {
        if (candidate.to == b) link = &candidate;
      }
      if (!link) continue;
      if (link->change) {
        // Leaving a branch node ("CG") is arriving at the station it stands for.
        close(mNet.stationOfNode(a) >= 0 ? a : b);
        // The leg is closed before this time is added, or its arrival would include the change.
        // The wait accumulates, so two changes in a row both count towards the next leg.
        wait += link->minutes;
        minute += link->minutes;
        if (mNet.stationOfNode(a) >= 0) lastStationNode = a;
        continue;
      }
      if (!open) {
        leg = TripLeg{};
        leg.mode = TripMode::RAIL;
        // After a change from a station's code onto its branch node, the leg starts at the station
        // just left, not at the branch node.
        const int from = mNet.stationOfNode(a) >= 0 ? a : lastStationNode;
        leg.fromCode = codes[static_cast<std::size_t>(from)];
        leg.fromName = stationName(from);
        leg.service =
            lineOf(codes[static_cast<std::size_t>(a)], codes[static_cast<std::size_t>(b)]);
        leg.waitMinutes = wait;
        leg.startMs = msAt(minute);
        // The wait now belongs to this leg; without the reset the next one would count it again.
        wait = 0;
        open = true;
      }
      leg.stops += 1;
      leg.minutes += link->minutes;
      leg.km += link->km;
      minute += link->minutes;
      if (mNet.stationOfNode(b) >= 0) lastStationNode = b;
    }
    close(lastStationNode);
  }

  std::string stationName(int node) const {
    const int station = mNet.stationOfNode(node);
    // A branch node has no station to take a name from, so its code is shown.
    if (station < 0) return mNet.railCodes()[static_cast<std::size_t>(node)];
    return mNet.places()[static_cast<std::size_t>(mNet.stationPlace(station))].name;
  }

  // Whole minutes the rider can set off later and still catch the first ride: what its wait
  // exceeds the usual one by. Only the first ride is looked at, and a journey on foot gives 0.
  double leaveIn(const std::vector<TripSearch::Step>& steps) const {
    for (const TripSearch::Step& step : steps) {
      if (step.kind == TripSearch::Step::Kind::WALK) continue;
      const double wait = step.boardMinute - step.readyMinute;
      const double regular = step.kind == TripSearch::Step::Kind::RAIL
                                 ? TripPlanner::RAIL_WAIT_MINUTES
                                 : mNet.regularWait(step.route, step.readyMinute);
      // A wait of 14.5 minutes where 5 is usual gives floor(9.5) = 9. Rounding down leaves the
      // rider at least the usual wait, and a shorter wait than usual gives 0 instead of a later
      // arrival at the stop.
      return std::max(0.0, std::floor(wait - regular));
    }
    return 0;
  }

  // The journey's fare: the distances of its rail and basic bus rides summed and looked up
  // once in the table of the day; none with a ride of no known table.
  void fare(TripOption& option, const std::vector<TripSearch::Step>& steps) const {
    double km = 0;
    double higherKm = 0;
    int rides = 0;
    bool anyRail = false;
    bool allFeeder = true;
    bool known = true;
    double tapIn = -1;
    std::string onlyCategory;
    for (const TripSearch::Step& step : steps) {
      if (step.kind == TripSearch::Step::Kind::WALK) continue;
      ++rides;
      if (step.kind == TripSearch::Step::Kind::RAIL) {
        km += mNet.railKm(step.boardIndex, step.alightIndex);
        higherKm += mNet.railHigherKm(step.boardIndex, step.alightIndex);
        anyRail = true;
        allFeeder = false;
        // The first boarding fixes the day whose tables apply, even if later rides run past
        // midnight.
        if (tapIn < 0) tapIn = step.boardMinute;
        continue;
      }
      const TripNetwork::Route& route = mNet.routes()[static_cast<std::size_t>(step.route)];
      // Overwritten by each bus ride, so it is meaningful just for a journey of one ride, the sole
      // case that reads it.
      onlyCategory = route.categoryText;
      km += mNet.stopOf(step.route, step.alightIndex).km -
            mNet.stopOf(step.route, step.boardIndex).km;
      if (route.category == TripNetwork::Category::EXPRESS ||
          route.category == TripNetwork::Category::OTHER) {
        known = false;
      }
      if (route.category != TripNetwork::Category::FEEDER) allFeeder = false;
      if (tapIn < 0) tapIn = step.boardMinute;
    }
    // Set before the early returns, so the distance is there even when no fare can be given.
    option.fareKm = km;
    if (rides == 0 || !known) return;
    const DayFares& fares = mNet.fares();
    const TravelDay day = fares.dayAt(msAt(tapIn));
    if (DayFares::builtInTablesServe(day.date)) {
      // The mid-2015 tables priced rail and buses apart; one ride is what they can price.
      if (rides != 1) return;
      option.fareCents =
          anyRail ? fares.railFare(day, km, higherKm) : fares.busFare(day, onlyCategory, km, false);
      return;
    }
    // The feeder table applies only when every ride is a feeder. One rail ride puts the whole
    // distance, buses included, on the rail table, and other bus journeys use the trunk table.
    if (allFeeder) {
      option.fareCents = fares.busFare(day, "FEEDER", km, false);
    } else if (anyRail) {
      option.fareCents = fares.railFare(day, km, 0);
    } else {
      option.fareCents = fares.busFare(day, "TRUNK", km, false);
    }
  }

  const TripNetwork& mNet;
  const TripQuery& mQuery;
  double mStartMinute;
};

}  // namespace

TripPlanner::TripPlanner(std::shared_ptr<const TripNetwork> network)
    : mNetwork(std::move(network)) {}

// Problems are reported in the result: no network first, then an end outside the bounds, and
// NOT_FOUND when neither a walk nor a ride gives an option.
TripResult TripPlanner::plan(const TripQuery& query) const {
  TripResult result;
  if (!mNetwork) {
    result.problem = TripProblem::NOT_READY;
    return result;
  }
  if (!inSingapore(query.from) || !inSingapore(query.to)) {
    result.problem = TripProblem::OUTSIDE_SINGAPORE;
    return result;
  }
  const TripNetwork& net = *mNetwork;
  const ServiceDay day = ServiceDay::at(query.departMs, net.holidays());
  // Seconds into the current minute, in ms. The second fmod keeps it from 0 to below 60000 for
  // times before the epoch too: -1000 gives 59000.
  const double seconds = std::fmod(std::fmod(query.departMs, kMinuteMs) + kMinuteMs, kMinuteMs);
  TripSearch::Ends ends;
  ends.minute = day.minute + seconds / kMinuteMs;
  ends.limitMinute = ends.minute + MAX_MINUTES;
  ends.day = day.type;
  // When no place is within the limit, placesNear still gives the nearest one, so a remote end can
  // be planned from with a longer walk.
  ends.origin = net.placesNear(query.from.latitude, query.from.longitude, MAX_WALK_METRES);
  ends.destination = net.placesNear(query.to.latitude, query.to.longitude, MAX_WALK_METRES);

  TripSearch search(net);
  search.run(ends);

  OptionBuilder builder(net, query, ends.minute);
  double kept = std::numeric_limits<double>::infinity();
  const double direct = TripNetwork::metresBetween(query.from.latitude, query.from.longitude,
                                                   query.to.latitude, query.to.longitude);
  if (direct <= MAX_WALK_METRES) {
    // Places of -1 make the leg take its codes and names from the query's two ends. Ready and
    // board times are equal, since a walk has no wait.
    TripSearch::Step walk{TripSearch::Step::Kind::WALK,
                          -1,
                          -1,
                          -1,
                          0,
                          0,
                          ends.minute,
                          ends.minute,
                          ends.minute + TripNetwork::walkMinutes(direct)};
    result.options.push_back(builder.build({walk}));
    // The walk counts as the option with the fewest changes, so rides have to beat it as well.
    kept = walk.endMinute;
  }
  // Going up in rides matters: each arrival is compared with the last option kept, which has fewer
  // rides. With 540 kept, an arrival at 537 is dropped and one at 536 is kept and becomes the new
  // mark.
  for (int rides = 1; rides <= TripSearch::MAX_RIDES; ++rides) {
    const double arrival = search.arrival(rides);
    if (arrival == std::numeric_limits<double>::infinity()) continue;
    if (kept != std::numeric_limits<double>::infinity() && arrival >= kept - kWorthAChangeMinutes) {
      continue;  // not worth the extra change
    }
    result.options.push_back(builder.build(search.journey(rides)));
    kept = arrival;
  }
  // Earliest arrival first.
  std::reverse(result.options.begin(), result.options.end());
  if (result.options.size() > static_cast<std::size_t>(MAX_OPTIONS)) {
    // The cut takes the latest arrivals, which are the options with the fewest rides.
    result.options.resize(MAX_OPTIONS);
  }
  if (result.options.empty()) result.problem = TripProblem::NOT_FOUND;
  return result;
}

std::size_t TripPlanner::tableBytes() const {
  return mNetwork ? mNetwork->tableBytes() : 0;
}

// Reads the rows and builds the network in the job given to readAside, then hands done a planner,
// or null when the read or the build failed.
void TripPlanner::loadAsync(std::function<void(std::shared_ptr<const TripPlanner>)> done) {
  // What the worker needs from the app's thread: the install folder and the codec's names.
  std::optional<std::filesystem::path> installDir;
  if (platform::Runtime::installed() && platform::Runtime::current().directories) {
    installDir = platform::Runtime::directories().installDir();
  }
  // Comes before classAliases() is read for the capture below, so that the copy given to the job
  // has these names in it.
  Graph::registerAliases();
  // A box shared by the two callbacks: the first fills it, the second empties it. It stays null
  // when the build fails, which the second takes as failure.
  auto built = std::make_shared<std::shared_ptr<const TripNetwork>>();
  SQL::instance().readAside(
      [built, installDir,
       aliases = platform::codec::classAliases()](platform::sqlite::Database& db) {
        // The rows live only as long as the build needs them, and never on the app's thread.
        TripTables tables;
        trip_tables::readRows(db, tables);
        // Without a known install folder the network is built from the database's rows alone.
        if (installDir) trip_tables::readInstalled(tables, *installDir, aliases);
        platform::Expected<TripNetwork> network = TripNetwork::build(tables);
        if (network) *built = std::make_shared<const TripNetwork>(std::move(*network));
      },
      [built, done = std::move(done)](const std::optional<platform::SqlError>& error) {
        // Calling an empty std::function would throw.
        if (!done) return;
        if (error || !*built) {
          done(nullptr);
          return;
        }
        done(std::make_shared<const TripPlanner>(std::move(*built)));
      });
}
