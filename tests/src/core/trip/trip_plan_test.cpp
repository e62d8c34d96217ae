/*
 * Checks the trip planner in two independent ways: its arrival times against a plain search over
 * the same network, and the legs it shows against raw JSON and CSV files that are read apart from
 * the database. The network is built once from the database and shared by the tests.
 * checkAgainstReference runs both searches on random pairs of stops, then passes the planner's
 * result on to expectLegsConfirmed, which looks up the legs in RawData. Searches count in minutes
 * of the service day while queries and results use epoch milliseconds, so comparisons convert
 * between the two. The remaining tests pin single rules with known numbers.
 */
#include "core/trip/TripPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/trip/TripNetwork.h"
#include "core/trip/TripSearch.h"
#include "core/trip/TripTables.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/trip_reference.h"

namespace {

using testing_support::TripReference;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The two searches add the same minutes in another order.
constexpr double kMinuteTolerance = 1e-6;

// Epoch milliseconds of a Singapore wall-clock time.
double singaporeMs(int year, unsigned month, unsigned day, int hour, int minute) {
  using namespace std::chrono;
  const sys_days date =
      year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  // Singapore is eight hours ahead of UTC. The hour may go negative here, which the arithmetic
  // allows: 03:30 on 5 January becomes minus five hours plus 30 minutes, 19:30 UTC on the 4th.
  const auto utc = date + hours{hour - 8} + minutes{minute};
  return static_cast<double>(duration_cast<milliseconds>(utc.time_since_epoch()).count());
}

// The raw data the legs are checked against, read apart from the database.
struct RawData {
  // Stop codes in travel order, by service and direction. busServes works with positions in this
  // list.
  std::map<std::pair<std::string, int>, std::vector<std::string>> routeStops;
  std::map<std::string, std::string> stationOfCode;  // code -> name
  // From name to code. A station on several lines has several codes under one name.
  std::multimap<std::string, std::string> codesOfStation;
  std::multimap<std::string, std::string> rideLinks;  // in-transit links, both ways
  std::map<std::pair<std::string, int>, std::string> categories;

  static RawData read() {
    RawData raw;
    const auto data = testing_support::sharedDataDir();
    const auto routes =
        nlohmann::json::parse(testing_support::readText(data / "datamall" / "BusRoutes.json"));
    // The inner map sorts the stops by StopSequence, whatever the order of the rows. Copying its
    // values out then closes any gaps: sequences 1, 2 and 4 become positions 0, 1 and 2, so a
    // leg's stops are counted as calls and not as differences of sequence numbers.
    std::map<std::pair<std::string, int>, std::map<int, std::string>> ordered;
    for (const auto& row : routes) {
      ordered[{row["ServiceNo"].get<std::string>(), row["Direction"].get<int>()}]
             [row["StopSequence"].get<int>()] = row["BusStopCode"].get<std::string>();
    }
    for (const auto& [key, stops] : ordered) {
      for (const auto& [sequence, code] : stops) raw.routeStops[key].push_back(code);
    }
    const auto services =
        nlohmann::json::parse(testing_support::readText(data / "datamall" / "BusServices.json"));
    for (const auto& row : services) {
      raw.categories[{row["ServiceNo"].get<std::string>(), row["Direction"].get<int>()}] =
          row["Category"].get<std::string>();
    }
    std::istringstream stations(testing_support::readText(data / "rail" / "stations.csv"));
    std::string line;
    // The first line is dropped as headings. Cells are split at every comma, so a quoted cell with
    // a comma in it would come apart.
    std::getline(stations, line);
    while (std::getline(stations, line)) {
      std::vector<std::string> cells;
      std::stringstream cellsOf(line);
      for (std::string cell; std::getline(cellsOf, cell, ',');) cells.push_back(cell);
      if (cells.size() < 3) continue;
      raw.stationOfCode[cells[1]] = cells[2];
      raw.codesOfStation.emplace(cells[2], cells[1]);
    }
    std::istringstream links(testing_support::readText(data / "rail" / "links.csv"));
    std::getline(links, line);
    while (std::getline(links, line)) {
      std::vector<std::string> cells;
      std::stringstream cellsOf(line);
      for (std::string cell; std::getline(cellsOf, cell, ',');) cells.push_back(cell);
      // The size is tested first, so cells[4] is read only when it exists. Links of another kind
      // are not rides and are left out.
      if (cells.size() < 5 || cells[4] != "in-transit") continue;
      raw.rideLinks.emplace(cells[2], cells[3]);
      raw.rideLinks.emplace(cells[3], cells[2]);
    }
    return raw;
  }

  // The service direction calls at `from` and, `stops` stops later, at `to`.
  bool busServes(const TripLeg& leg) const {
    auto found = routeStops.find({leg.service, leg.direction});
    if (found == routeStops.end()) return false;
    const auto& codes = found->second;
    // Adding on the left avoids size() - stops, which would wrap round for a service with fewer
    // stops than the leg. With 10 codes and 3 stops, i runs from 0 to 6. The loop goes on after a
    // mismatch because a service may call at the same stop twice.
    for (std::size_t i = 0; i + static_cast<std::size_t>(leg.stops) < codes.size(); ++i) {
      if (codes[i] == leg.fromCode &&
          codes[i + static_cast<std::size_t>(leg.stops)] == leg.toCode) {
        return true;
      }
    }
    return false;
  }

  // The leading letters of a code: NS24 gives NS, while STC has no digits and gives itself, which
  // is how railJoins tells a hub. The cast is needed because isalpha is undefined for negative
  // char values.
  static std::string prefixOf(const std::string& code) {
    std::size_t end = 0;
    while (end < code.size() && std::isalpha(static_cast<unsigned char>(code[end]))) ++end;
    return code.substr(0, end);
  }

  // Both stations lie on the leg's line and its links join them within `stops` hops.
  bool railJoins(const TripLeg& leg) const {
    // An unknown code becomes an empty name, so the end iterator is never dereferenced.
    auto name = [&](const std::string& code) {
      auto it = stationOfCode.find(code);
      return it == stationOfCode.end() ? std::string() : it->second;
    };
    // A code of the line, or a hub without a number of its own ("STC", "PTC", "CG").
    auto onLine = [&](const std::string& code) {
      return prefixOf(code) == leg.service || prefixOf(code) == code;
    };
    // The leg may name a station by a code of another line, so both ends are widened to the codes
    // that the station has on this line.
    std::set<std::string> from;
    std::set<std::string> to;
    for (auto [it, end] = codesOfStation.equal_range(name(leg.fromCode)); it != end; ++it) {
      if (onLine(it->second)) from.insert(it->second);
    }
    for (auto [it, end] = codesOfStation.equal_range(name(leg.toCode)); it != end; ++it) {
      if (onLine(it->second)) to.insert(it->second);
    }
    if (from.empty() || to.empty() || leg.stops < 1) return false;
    // A breadth-first walk along the line, one link a round, from all starting codes at once. With
    // stops = 2 on A-B-C, the first round reaches B and the second reaches A and C. Reaching the
    // end in fewer hops is accepted too. Codes may be visited again, but the number of rounds is
    // fixed, so the walk ends.
    std::set<std::string> frontier = from;
    for (int hop = 0; hop < leg.stops; ++hop) {
      std::set<std::string> next;
      for (const auto& code : frontier) {
        for (auto [it, end] = rideLinks.equal_range(code); it != end; ++it) {
          if (onLine(it->second)) next.insert(it->second);
        }
      }
      for (const auto& code : next) {
        if (to.count(code)) return true;
      }
      frontier = std::move(next);
    }
    return false;
  }
};

// Reading the tables and building the network happens once for the whole suite. The tests and the
// planner then share the network as a const object, so the order in which tests run does not
// matter to it. The raw data is loaded by the first test that checks legs.
class TripPlanTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    auto tables = trip_tables::readFromFile(testing_support::currentDataDir() / "20150627b.db",
                                            testing_support::currentInstallDir());
    ASSERT_TRUE(tables.ok()) << tables.error();
    auto network = TripNetwork::build(*tables);
    ASSERT_TRUE(network.ok()) << network.error();
    sNetwork = std::make_shared<const TripNetwork>(std::move(*network));
    sPlanner = std::make_unique<TripPlanner>(sNetwork);
  }
  static void TearDownTestSuite() {
    sPlanner.reset();
    sNetwork.reset();
    sRaw.reset();
  }

  static TripPlace placeOf(const std::string& code) {
    const int place = sNetwork->placeOf(code);
    EXPECT_GE(place, 0) << code;
    // An unknown code has already failed the check above. Returning an empty place keeps the
    // negative number from being used as an index.
    if (place < 0) return {};
    const auto& p = sNetwork->places()[static_cast<std::size_t>(place)];
    return {p.latitude, p.longitude, code, p.name};
  }

  // Every leg of every option is what the data says, and the legs join up in time.
  static void expectLegsConfirmed(const TripResult& result, const std::string& what) {
    // Read on first use: most tests need only the network.
    if (!sRaw) sRaw = std::make_unique<RawData>(RawData::read());
    for (const TripOption& option : result.options) {
      int rides = 0;
      // Minus infinity lets the first leg start at any time.
      double at = -kInfinity;
      const TripLeg* previous = nullptr;
      for (const TripLeg& leg : option.legs) {
        // One millisecond of slack absorbs rounding. Gaps between legs are allowed, since a rider
        // may have to wait; overlaps are not.
        EXPECT_GE(leg.startMs + 1, at) << what << ": legs overlap";
        at = leg.endMs;
        EXPECT_NEAR(leg.endMs - leg.startMs, leg.minutes * 60000, 1) << what;
        switch (leg.mode) {
          case TripMode::BUS:
            ++rides;
            EXPECT_TRUE(sRaw->busServes(leg))
                << what << ": bus " << leg.service << " dir " << leg.direction << " "
                << leg.fromCode << " -> " << leg.toCode << " in " << leg.stops << " stops";
            break;
          case TripMode::RAIL:
            // A change of line inside a station goes on with the same ride.
            if (!previous || previous->mode != TripMode::RAIL || previous->toName != leg.fromName) {
              ++rides;
            }
            EXPECT_TRUE(sRaw->railJoins(leg))
                << what << ": rail " << leg.service << " " << leg.fromCode << " -> " << leg.toCode
                << " in " << leg.stops << " stops";
            break;
          case TripMode::WALK:
            EXPECT_LE(leg.minutes, TripNetwork::walkMinutes(TripPlanner::MAX_WALK_METRES) + 1e-6)
                << what;
            break;
        }
        previous = &leg;
      }
      // A journey on basic services carries the fare of the day (the tests travel in 2027);
      // one with a ride on a service of no known table carries none.
      bool priced = rides > 0;
      for (const TripLeg& leg : option.legs) {
        if (leg.mode != TripMode::BUS) continue;
        // For an unknown service operator[] adds an empty category, which matches none of the
        // three names and makes the journey count as unpriced.
        const std::string& category = sRaw->categories[{leg.service, leg.direction}];
        if (category != "TRUNK" && category != "FEEDER" && category != "INDUSTRIAL") {
          priced = false;
        }
      }
      EXPECT_EQ(option.fareCents.has_value(), priced) << what;
      EXPECT_EQ(option.transfers, std::max(0, rides - 1)) << what;
      EXPECT_LE(option.transfers, TripPlanner::MAX_TRANSFERS) << what;
      EXPECT_LE(option.totalMinutes, TripPlanner::MAX_MINUTES + 1e-6) << what;
      // Here at holds the end of the last leg. An option without legs would still have minus
      // infinity and fail.
      EXPECT_NEAR(option.arriveMs, at, 1) << what;
    }
  }

  static std::shared_ptr<const TripNetwork> sNetwork;
  static std::unique_ptr<TripPlanner> sPlanner;
  static std::unique_ptr<RawData> sRaw;
};

std::shared_ptr<const TripNetwork> TripPlanTest::sNetwork;
std::unique_ptr<TripPlanner> TripPlanTest::sPlanner;
std::unique_ptr<RawData> TripPlanTest::sRaw;

// Failure text for one pair: the steps the planner chose, then the states of the plain search for
// each number of rides. A step shows its kind, places, route, boarding and alighting index, and
// the minutes at which it is ready, boards and ends. It is streamed after an EXPECT, so it is
// built only when that check fails.
std::string describe(const TripSearch& search, int rides, const TripReference& reference) {
  std::string text = "\nplanned:";
  for (const TripSearch::Step& step : search.journey(rides)) {
    text += " [" + std::to_string(static_cast<int>(step.kind)) + " " +
            std::to_string(step.fromPlace) + "->" + std::to_string(step.toPlace) + " r" +
            std::to_string(step.route) + " " + std::to_string(step.boardIndex) + "-" +
            std::to_string(step.alightIndex) + " " + std::to_string(step.readyMinute) + "/" +
            std::to_string(step.boardMinute) + "/" + std::to_string(step.endMinute) + "]";
  }
  text += "\nplain search:";
  for (int k = 0; k <= rides; ++k) {
    for (const std::string& state : reference.trace(k)) text += "\n  " + state;
  }
  return text;
}

// 200 random pairs of stops at one time of day on a weekday: for every number of rides, the
// planner arrives no later than the plain search over the same network, and every leg it
// shows is in the data.
void checkAgainstReference(const TripNetwork& net, const TripPlanner& planner, int hour, int minute,
                           unsigned seed,
                           const std::function<void(const TripResult&, const std::string&)>& legs) {
  TripReference reference(net);
  // The seed is fixed, so with the same standard library a run draws the same pairs and a failure
  // can be repeated.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> stop(0, net.stopCount() - 1);
  const double departMs = singaporeMs(2027, 1, 5, hour, minute);
  const ServiceDay day = ServiceDay::at(departMs, net.holidays());
  int found = 0;
  int withChanges = 0;
  double searchSeconds = 0;
  double referenceSeconds = 0;
  std::size_t settled = 0;
  for (int pair = 0; pair < 200; ++pair) {
    const auto& a = net.places()[static_cast<std::size_t>(stop(random))];
    const auto& b = net.places()[static_cast<std::size_t>(stop(random))];
    // Both searches get these same ends, with the same walks, time limit and day type. A
    // difference in arrival is then due to the search and not to its input.
    TripSearch::Ends ends;
    ends.minute = day.minute;
    ends.limitMinute = day.minute + TripPlanner::MAX_MINUTES;
    ends.day = day.type;
    ends.origin = net.placesNear(a.latitude, a.longitude, TripPlanner::MAX_WALK_METRES);
    ends.destination = net.placesNear(b.latitude, b.longitude, TripPlanner::MAX_WALK_METRES);
    auto t0 = std::chrono::steady_clock::now();
    TripSearch search(net);
    search.run(ends);
    auto t1 = std::chrono::steady_clock::now();
    TripReference::Arrivals planned{};
    TripReference::Arrivals bounds{};
    for (int k = 0; k <= TripSearch::MAX_RIDES; ++k) {
      planned[static_cast<std::size_t>(k)] = search.arrival(k);
      // Infinity, for no trip, is replaced by the limit, so the plain search is handed a finite
      // bound. Leaving at minute 450 with no trip gives 450 plus MAX_MINUTES.
      bounds[static_cast<std::size_t>(k)] = std::min(search.arrival(k), ends.limitMinute);
    }
    const TripReference::Arrivals best = reference.earliest(ends, &bounds);
    auto t2 = std::chrono::steady_clock::now();
    searchSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    settled += reference.settled();
    const std::string what = a.code + " -> " + b.code;
    // Starts at one ride; walking the whole way is compared further down.
    for (int k = 1; k <= TripSearch::MAX_RIDES; ++k) {
      // Never later, for any number of rides: so never more transfers for the same arrival.
      EXPECT_LE(planned[static_cast<std::size_t>(k)],
                best[static_cast<std::size_t>(k)] + kMinuteTolerance)
          << what << " with " << k << " rides" << describe(search, k, reference);
    }
    if (planned[TripSearch::MAX_RIDES] < kInfinity) {
      ++found;
      // One ride arriving later, or not at all, which is infinity, means that a change is what
      // gets the rider there first.
      if (planned[1] > planned[TripSearch::MAX_RIDES]) ++withChanges;
    }
    TripQuery query{{a.latitude, a.longitude, a.code, a.name},
                    {b.latitude, b.longitude, b.code, b.name},
                    departMs};
    const TripResult result = planner.plan(query);
    legs(result, what);
    if (!result.options.empty()) {
      // The first option is the earliest, but for a change worth less than 3 minutes.
      const double metres =
          TripNetwork::metresBetween(a.latitude, a.longitude, b.latitude, b.longitude);
      // A direct walk within the limit may be the best answer, so the first option is held against
      // the earlier of walk and search. Beyond the limit the walk is infinity and drops out of the
      // minimum.
      const double walk = metres <= TripPlanner::MAX_WALK_METRES
                              ? day.minute + TripNetwork::walkMinutes(metres)
                              : kInfinity;
      // Puts the arrival on the scale of the search: leaving at minute 450 and arriving 2,400,000
      // ms later gives 40 + 450 = 490.
      const double first = (result.options.front().arriveMs - departMs) / 60000 + day.minute;
      EXPECT_LE(first, std::min(planned[TripSearch::MAX_RIDES], walk) + 3 + 1e-6) << what;
    } else {
      // An empty answer is accepted only when the search found nothing either.
      EXPECT_EQ(planned[TripSearch::MAX_RIDES], kInfinity) << what;
    }
  }
  // The pairs must mostly find trips, many with changes, for the check to mean anything.
  EXPECT_GT(found, 150);
  EXPECT_GT(withChanges, 60);
  std::printf(
      "%02d:%02d: %d of 200 pairs found, %d need a change; %.1f s planning, %.1f s the plain "
      "search (%zu states a pair)\n",
      hour, minute, found, withChanges, searchSeconds, referenceSeconds, settled / 200);
}

TEST_F(TripPlanTest, NeverLaterThanThePlainSearchAtTheMorningPeak) {
  // The last number is the seed. The three times of day use 1, 2 and 3, and so try different
  // pairs.
  checkAgainstReference(*sNetwork, *sPlanner, 7, 30, 1, expectLegsConfirmed);
}

TEST_F(TripPlanTest, NeverLaterThanThePlainSearchAtMidday) {
  checkAgainstReference(*sNetwork, *sPlanner, 12, 0, 2, expectLegsConfirmed);
}

TEST_F(TripPlanTest, NeverLaterThanThePlainSearchInTheEvening) {
  checkAgainstReference(*sNetwork, *sPlanner, 20, 30, 3, expectLegsConfirmed);
}

// Gives an index into routes(), or -1 when no route has this service and direction.
int routeOf(const TripNetwork& net, const std::string& service, int direction) {
  for (std::size_t r = 0; r < net.routes().size(); ++r) {
    if (net.routes()[r].service == service && net.routes()[r].direction == direction) {
      return static_cast<int>(r);
    }
  }
  return -1;
}

TEST_F(TripPlanTest, WaitsAreHalfTheHeadwayWithinTheHoursOfEachStop) {
  const TripNetwork& net = *sNetwork;
  const int seven = routeOf(net, "7", 1);
  const int express = routeOf(net, "14e", 1);
  ASSERT_GE(seven, 0);
  ASSERT_GE(express, 0);
  using Day = ServiceDay::DayType;
  struct Case {
    int route;
    int index;
    double minute;
    Day day;
    std::optional<double> boards;
  };
  // The expected wait is half the mean headway: for 02-13 that is (2 + 13) / 2 / 2 = 3.75, for
  // 10-11 it is 5.25 and for 12-13 it is 6.25. Before the first bus the answer is the time of that
  // bus, with no half headway added.
  const Case cases[] = {
      // 7 runs every 02-13 minutes off-peak: a wait of 3.75 at noon.
      {seven, 0, 12 * 60, Day::WEEKDAY, 12 * 60 + 3.75},
      // 10-11 at the morning peak.
      {seven, 0, 7 * 60 + 30, Day::WEEKDAY, 7 * 60 + 30 + 5.25},
      // Before its first bus (05:30 at its first stop), the rider waits for it.
      {seven, 0, 4 * 60 + 30, Day::WEEKDAY, 5 * 60 + 30},
      // After its last bus (23:30), nothing.
      {seven, 0, 23 * 60 + 40, Day::WEEKDAY, std::nullopt},
      // Not from its last stop.
      {seven, static_cast<int>(net.routes()[static_cast<std::size_t>(seven)].count) - 1, 12 * 60,
       Day::WEEKDAY, std::nullopt},
      // 14e runs on weekday mornings only: 07:25 to 08:02 at its first stop, every 12-13.
      {express, 0, 7 * 60 + 30, Day::WEEKDAY, 7 * 60 + 30 + 6.25},
      {express, 0, 7 * 60 + 30, Day::SATURDAY, std::nullopt},
      {express, 0, 12 * 60, Day::WEEKDAY, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> boards = net.boarding(c.route, c.index, c.minute, c.day);
    ASSERT_EQ(boards.has_value(), c.boards.has_value()) << c.minute;
    if (boards) {
      EXPECT_DOUBLE_EQ(*boards, *c.boards) << c.minute;
    }
  }
  // For rail the minute alone decides, with no station or day given: nothing can be boarded at
  // 05:00, and at noon the wait is a fixed number of minutes.
  EXPECT_EQ(TripNetwork::railBoarding(5 * 60), std::nullopt);
  EXPECT_EQ(TripNetwork::railBoarding(12 * 60), 12 * 60 + TripPlanner::RAIL_WAIT_MINUTES);
}

TEST_F(TripPlanTest, RidingSpeedsComeFromTheFirstAndLastBuses) {
  const TripNetwork& net = *sNetwork;
  // 7 leaves at 05:30 from 0 km and passes 14.4 km at 06:21: about 17 km/h.
  const auto& seven = net.routes()[static_cast<std::size_t>(routeOf(net, "7", 1))];
  // 14.4 km in the 51 minutes from 05:30 to 06:21 is 16.9 km/h. The margin accepts 14.5 to 19.5.
  EXPECT_NEAR(seven.earlyKmh, 17, 2.5);
  EXPECT_GT(net.medianEarlyKmh(), 15);
  EXPECT_LT(net.medianEarlyKmh(), 24);
  EXPECT_GT(net.medianLateKmh(), 15);
  EXPECT_LT(net.medianLateKmh(), 24);
  // The peak is slower than the early morning, the same stretch at the same route.
  const int route = routeOf(net, "7", 1);
  EXPECT_GT(net.rideMinutes(route, 0, 7 * 60 + 30), net.rideMinutes(route, 0, 5 * 60 + 45));
  std::printf("median speeds: early %.1f km/h, late %.1f km/h; tables %.1f MiB\n",
              net.medianEarlyKmh(), net.medianLateKmh(),
              static_cast<double>(net.tableBytes()) / (1 << 20));
  // Caps the memory of the tables at 20 MiB, or 20,971,520 bytes.
  EXPECT_LT(net.tableBytes(), std::size_t{20} << 20);
}

TEST_F(TripPlanTest, PlacesOutsideSingaporeAreNotPlanned) {
  const double departMs = singaporeMs(2027, 1, 5, 8, 5);
  // Johor Bahru, north of the strait.
  TripQuery query{{1.4927, 103.7414, "", ""}, placeOf("NS24/NE6/CC1"), departMs};
  EXPECT_EQ(sPlanner->plan(query).problem, TripProblem::OUTSIDE_SINGAPORE);
  // Either end outside must be refused, so the same query is tried the other way round.
  std::swap(query.from, query.to);
  EXPECT_EQ(sPlanner->plan(query).problem, TripProblem::OUTSIDE_SINGAPORE);
  // The query still has a place outside, so this also shows that a missing network is reported
  // before a bad place.
  EXPECT_EQ(TripPlanner(nullptr).plan(query).problem, TripProblem::NOT_READY);
}

TEST_F(TripPlanTest, NothingRunsInTheSmallHours) {
  // 03:30 on a weekday: no train and no bus across the island.
  TripQuery query{placeOf("CG2"), placeOf("EW33"), singaporeMs(2027, 1, 5, 3, 30)};
  const TripResult result = sPlanner->plan(query);
  EXPECT_EQ(result.problem, TripProblem::NOT_FOUND);
  EXPECT_TRUE(result.options.empty());
}

TEST_F(TripPlanTest, AFarDestinationIsWalkedToFromTheNearestStop) {
  // A point in the sea off Tanah Merah ferry, over 400 m from any stop.
  const TripPlace shore{1.3050, 104.0300, "", "Shore"};
  // Checks the premise: placesNear gives the nearest place even when none lies within 400 m.
  // Should the data gain a stop nearby, this line fails first and shows why.
  ASSERT_GT(sNetwork->placesNear(shore.latitude, shore.longitude, 400).front().minutes,
            TripNetwork::walkMinutes(400));
  const TripResult result =
      sPlanner->plan({placeOf("NS24/NE6/CC1"), shore, singaporeMs(2027, 1, 5, 10, 0)});
  ASSERT_FALSE(result.options.empty());
  const TripLeg& last = result.options.front().legs.back();
  EXPECT_EQ(last.mode, TripMode::WALK);
  EXPECT_GT(last.minutes, TripNetwork::walkMinutes(400));
}

TEST_F(TripPlanTest, ARailJourneyPaysTheTableOfTheDayOverTheShortestPath) {
  // TE1 to TE22 on 5 Jan 2027: 25.5 km, S$2.55 by the 26 Dec 2026 table.
  const TripResult result =
      sPlanner->plan({placeOf("TE1"), placeOf("TE22"), singaporeMs(2027, 1, 5, 10, 0)});
  ASSERT_FALSE(result.options.empty());
  bool found = false;
  for (const TripOption& option : result.options) {
    bool railOnly = true;
    // Walks are allowed, but a bus leg takes the option out, because the distance and fare below
    // are for rail alone.
    for (const TripLeg& leg : option.legs) railOnly &= leg.mode != TripMode::BUS;
    if (!railOnly) continue;
    found = true;
    EXPECT_EQ(option.transfers, 0);
    EXPECT_NEAR(option.fareKm, 25.5, 0.05);
    EXPECT_EQ(option.fareCents, 255);
  }
  // Without this the test would pass when no rail option came back at all.
  EXPECT_TRUE(found);
  expectLegsConfirmed(result, "TE1 -> TE22");
}

// Ten trips across the island at the morning peak: every option's legs are in the data, and
// none is later than the plain search allows for its number of rides.
TEST_F(TripPlanTest, TenTrips) {
  struct Trip {
    const char* from;
    const char* to;
  };
  const Trip trips[] = {
      {"NS24", "608549"}, {"TE1", "CG2"},     {"EW24", "EW12"},   {"84009", "17009"},
      {"64549", "77291"}, {"77171", "53199"}, {"45221", "47199"}, {"48021", "44349"},
      {"TE17", "DT5"},    {"22009", "24009"},
  };
  const double departMs = singaporeMs(2027, 1, 5, 8, 5);
  const ServiceDay day = ServiceDay::at(departMs, sNetwork->holidays());
  TripReference reference(*sNetwork);
  for (const Trip& trip : trips) {
    TripPlace from = placeOf(trip.from);
    TripPlace to;
    if (sNetwork->placeOf(trip.to) >= 0) {
      to = placeOf(trip.to);
    } else {
      // Jem, by its postal code.
      to = {1.33329334473462, 103.743278742341, trip.to, "Jem"};
    }
    const TripResult result = sPlanner->plan({from, to, departMs});
    ASSERT_FALSE(result.options.empty()) << trip.from << " -> " << trip.to;
    expectLegsConfirmed(result, std::string(trip.from) + " -> " + trip.to);
    TripSearch::Ends ends;
    ends.minute = day.minute;
    ends.limitMinute = day.minute + TripPlanner::MAX_MINUTES;
    ends.day = day.type;
    ends.origin = sNetwork->placesNear(from.latitude, from.longitude, 400);
    ends.destination = sNetwork->placesNear(to.latitude, to.longitude, 400);
    const TripReference::Arrivals best = reference.earliest(ends);
    std::printf("%s -> %s (plain search: %.1f min)\n", trip.from, trip.to,
                best[TripSearch::MAX_RIDES] - day.minute);
    for (const TripOption& option : result.options) {
      const double arrival = day.minute + option.totalMinutes;
      // Adding one turns transfers into rides, so an option with no transfer is held against
      // best[1]. An option that arrived before the plain search's earliest would be using a
      // connection that the network does not have.
      EXPECT_GE(arrival, best[static_cast<std::size_t>(option.transfers + 1)] - kMinuteTolerance);
      std::string legs;
      for (const TripLeg& leg : option.legs) {
        if (!legs.empty()) legs += ", ";
        if (leg.mode == TripMode::WALK) {
          legs += "walk " + std::to_string(static_cast<int>(std::lround(leg.minutes)));
        } else {
          legs += (leg.mode == TripMode::BUS ? "bus " : "") + leg.service + " " + leg.fromCode +
                  "-" + leg.toCode;
        }
      }
      // The string made by to_string lives until the end of this statement, so its c_str() stays
      // valid for the whole call.
      std::printf("  %.1f min, %d transfers, fare %s, %.1f km: %s\n", option.totalMinutes,
                  option.transfers,
                  option.fareCents ? std::to_string(*option.fareCents).c_str() : "none",
                  option.fareKm, legs.c_str());
    }
  }
}

}  // namespace
