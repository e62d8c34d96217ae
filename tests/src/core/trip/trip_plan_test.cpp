#include "core/trip/TripPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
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
// The planner keeps station-to-station riding times in single precision.
constexpr double kMinuteTolerance = 1e-3;

// Epoch milliseconds of a Singapore wall-clock time.
double singaporeMs(int year, unsigned month, unsigned day, int hour, int minute) {
  using namespace std::chrono;
  const sys_days date =
      year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  const auto utc = date + hours{hour - 8} + minutes{minute};
  return static_cast<double>(duration_cast<milliseconds>(utc.time_since_epoch()).count());
}

// The raw data the legs are checked against, read apart from the database.
struct RawData {
  std::map<std::pair<std::string, int>, std::vector<std::string>> routeStops;
  std::map<std::string, std::string> stationOfCode;  // code -> name
  std::multimap<std::string, std::string> codesOfStation;
  std::multimap<std::string, std::string> rideLinks;  // in-transit links, both ways

  static RawData read() {
    RawData raw;
    const auto data = testing_support::sharedDataDir();
    const auto routes =
        nlohmann::json::parse(testing_support::readText(data / "datamall" / "BusRoutes.json"));
    std::map<std::pair<std::string, int>, std::map<int, std::string>> ordered;
    for (const auto& row : routes) {
      ordered[{row["ServiceNo"].get<std::string>(), row["Direction"].get<int>()}]
             [row["StopSequence"].get<int>()] = row["BusStopCode"].get<std::string>();
    }
    for (const auto& [key, stops] : ordered) {
      for (const auto& [sequence, code] : stops) raw.routeStops[key].push_back(code);
    }
    std::istringstream stations(testing_support::readText(data / "rail" / "stations.csv"));
    std::string line;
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
    for (std::size_t i = 0; i + static_cast<std::size_t>(leg.stops) < codes.size(); ++i) {
      if (codes[i] == leg.fromCode &&
          codes[i + static_cast<std::size_t>(leg.stops)] == leg.toCode) {
        return true;
      }
    }
    return false;
  }

  static std::string prefixOf(const std::string& code) {
    std::size_t end = 0;
    while (end < code.size() && std::isalpha(static_cast<unsigned char>(code[end]))) ++end;
    return code.substr(0, end);
  }

  // Both stations lie on the leg's line and its links join them within `stops` hops.
  bool railJoins(const TripLeg& leg) const {
    auto name = [&](const std::string& code) {
      auto it = stationOfCode.find(code);
      return it == stationOfCode.end() ? std::string() : it->second;
    };
    // A code of the line, or a hub without a number of its own ("STC", "PTC", "CG").
    auto onLine = [&](const std::string& code) {
      return prefixOf(code) == leg.service || prefixOf(code) == code;
    };
    std::set<std::string> from;
    std::set<std::string> to;
    for (auto [it, end] = codesOfStation.equal_range(name(leg.fromCode)); it != end; ++it) {
      if (onLine(it->second)) from.insert(it->second);
    }
    for (auto [it, end] = codesOfStation.equal_range(name(leg.toCode)); it != end; ++it) {
      if (onLine(it->second)) to.insert(it->second);
    }
    if (from.empty() || to.empty() || leg.stops < 1) return false;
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
    sRaw = std::make_unique<RawData>(RawData::read());
  }
  static void TearDownTestSuite() {
    sPlanner.reset();
    sNetwork.reset();
    sRaw.reset();
  }

  static TripPlace placeOf(const std::string& code) {
    const int place = sNetwork->placeOf(code);
    EXPECT_GE(place, 0) << code;
    if (place < 0) return {};
    const auto& p = sNetwork->places()[static_cast<std::size_t>(place)];
    return {p.latitude, p.longitude, code, p.name};
  }

  // Every leg of every option is what the data says, and the legs join up in time.
  static void expectLegsConfirmed(const TripResult& result, const std::string& what) {
    for (const TripOption& option : result.options) {
      int rides = 0;
      double at = -kInfinity;
      for (const TripLeg& leg : option.legs) {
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
            if (leg.waitMinutes >= TripPlanner::RAIL_WAIT_MINUTES - 1e-9) ++rides;
            EXPECT_TRUE(sRaw->railJoins(leg))
                << what << ": rail " << leg.service << " " << leg.fromCode << " -> " << leg.toCode
                << " in " << leg.stops << " stops";
            break;
          case TripMode::WALK:
            EXPECT_LE(leg.minutes, TripNetwork::walkMinutes(TripPlanner::MAX_WALK_METRES) + 1e-6)
                << what;
            break;
        }
      }
      EXPECT_LE(option.transfers, TripPlanner::MAX_TRANSFERS) << what;
      EXPECT_LE(option.totalMinutes, TripPlanner::MAX_MINUTES + 1e-6) << what;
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
      bounds[static_cast<std::size_t>(k)] = std::min(search.arrival(k), ends.limitMinute);
    }
    const TripReference::Arrivals best = reference.earliest(ends, &bounds);
    auto t2 = std::chrono::steady_clock::now();
    searchSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
    settled += reference.settled();
    const std::string what = a.code + " -> " + b.code;
    for (int k = 1; k <= TripSearch::MAX_RIDES; ++k) {
      // Never later, for any number of rides: so never more transfers for the same arrival.
      EXPECT_LE(planned[static_cast<std::size_t>(k)],
                best[static_cast<std::size_t>(k)] + kMinuteTolerance)
          << what << " with " << k << " rides" << describe(search, k, reference);
    }
    if (planned[TripSearch::MAX_RIDES] < kInfinity) {
      ++found;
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
      const double walk = metres <= TripPlanner::MAX_WALK_METRES
                              ? day.minute + TripNetwork::walkMinutes(metres)
                              : kInfinity;
      const double first = (result.options.front().arriveMs - departMs) / 60000 + day.minute;
      EXPECT_LE(first, std::min(planned[TripSearch::MAX_RIDES], walk) + 3 + 1e-6) << what;
    } else {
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
  checkAgainstReference(*sNetwork, *sPlanner, 7, 30, 1, expectLegsConfirmed);
}

TEST_F(TripPlanTest, NeverLaterThanThePlainSearchAtMidday) {
  checkAgainstReference(*sNetwork, *sPlanner, 12, 0, 2, expectLegsConfirmed);
}

TEST_F(TripPlanTest, NeverLaterThanThePlainSearchInTheEvening) {
  checkAgainstReference(*sNetwork, *sPlanner, 20, 30, 3, expectLegsConfirmed);
}

}  // namespace
