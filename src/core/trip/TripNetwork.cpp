/*
 * Turns the tables of stops, stations, services, routes and rail links into compact arrays, then
 * answers a trip search's questions about them: what is near, what stops here, when one can board
 * and how long a ride takes. build fills the places first, since routes, walks and rail refer to
 * them by index, and finishes with buildWalks and buildRail. Lists per place or grid cell are
 * stored flat, with an array of start offsets that has one extra entry at the end, so list p runs
 * from start p to start p + 1. Times are minutes counted from midnight.
 */
#include "core/trip/TripNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <utility>

#include "core/ai/Graph.h"
#include "core/trip/TripPlan.h"
#include "core/trip/TripTables.h"
#include "utils/NumberLimits.h"

namespace {

using number_limits::kInfinity;
// The length of one degree of latitude on a sphere of radius 6371 km, about 111,195 metres.
constexpr double kEarthMetresPerDegree = 6371000.0 * 3.14159265358979323846 / 180.0;

// Half the headway of a published period ("08-12", "5-08", "15"), from the middle of its
// range; negative for "-" or anything unreadable (no service then).
float halfHeadway(const std::string& text) {
  int low = 0;
  int high = 0;
  std::size_t dash = text.find('-');
  // Accepts one to three digits and nothing else, which also keeps the sum far from overflowing. A
  // second dash or a blank makes the text unreadable.
  auto number = [](std::string_view part, int& out) {
    if (part.empty() || part.size() > 3) return false;
    out = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  std::string_view view(text);
  if (dash == std::string::npos) {
    if (!number(view, low)) return -1;
    high = low;
  } else if (!number(view.substr(0, dash), low) || !number(view.substr(dash + 1), high)) {
    return -1;
  }
  if (low <= 0 || high < low) return -1;
  // The sum over 2 is the middle of the range, and half of that is the mean wait, hence 4: "08-12"
  // gives 20 / 4 = 5 minutes, and "15" gives 30 / 4 = 7.5.
  return static_cast<float>((low + high) / 4.0);
}

TripNetwork::Category categoryOf(const std::string& text) {
  if (text == "TRUNK") return TripNetwork::Category::TRUNK;
  if (text == "FEEDER") return TripNetwork::Category::FEEDER;
  if (text == "INDUSTRIAL") return TripNetwork::Category::INDUSTRIAL;
  if (text == "EXPRESS") return TripNetwork::Category::EXPRESS;
  return TripNetwork::Category::OTHER;
}

// A missing minute, a negative one or one beyond three days (4320) becomes NO_HOURS. The upper
// limit also keeps the value within 16 bits; a fraction of a minute is cut off.
std::int16_t hoursOf(const std::optional<double>& minute) {
  if (!minute || *minute < 0 || *minute > 3 * 1440) return TripNetwork::NO_HOURS;
  return static_cast<std::int16_t>(*minute);
}

// For an even count this is the upper of the two middle values: 10, 20, 30, 40 gives 30. The 0 for
// an empty list is a signal that build replaces with OFF_PEAK_KMH.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The speed a route's first (or last) buses give: from its first stop with a time to the
// farthest later stop whose time is later, over at least 2 km; none when they do not tell.
std::optional<double> derivedKmh(const std::vector<std::pair<double, int>>& kmAndMinute) {
  if (kmAndMinute.empty()) return std::nullopt;
  const auto [startKm, startMinute] = kmAndMinute.front();
  std::optional<double> kmh;
  // Later matches overwrite earlier ones, and build passes the stops in order of distance, so the
  // farthest one decides. From 0 km at minute 330 to 10 km at minute 360 the speed is 10 / 30 * 60
  // = 20 km/h.
  for (const auto& [km, minute] : kmAndMinute) {
    if (minute > startMinute && km - startKm >= 2) {
      kmh = (km - startKm) / (minute - startMinute) * 60;
    }
  }
  if (!kmh || *kmh < TripNetwork::MIN_DERIVED_KMH || *kmh > TripNetwork::MAX_DERIVED_KMH) {
    return std::nullopt;
  }
  return kmh;
}

}  // namespace

// Takes all leading letters, not a fixed two: "NS24" gives "NS" and "STC" gives "STC". The result
// is a view into the argument.
std::string_view TripNetwork::linePrefix(std::string_view code) {
  std::size_t end = 0;
  while (end < code.size() && std::isalpha(static_cast<unsigned char>(code[end]))) ++end;
  return code.substr(0, end);
}

// The limits are exclusive, so minute 510 (08:30) is still AM_PEAK and 511 is AM_OFF. The minute
// is not wrapped at midnight: 1450 is LATE, while 10 is EARLY.
TripNetwork::Period TripNetwork::periodAt(double minute) {
  if (minute < 6 * 60 + 30) return Period::EARLY;
  if (minute < 8 * 60 + 31) return Period::AM_PEAK;
  if (minute < 17 * 60) return Period::AM_OFF;
  if (minute < 19 * 60 + 1) return Period::PM_PEAK;
  if (minute < 22 * 60) return Period::PM_OFF;
  return Period::LATE;
}

platform::Expected<TripNetwork> TripNetwork::build(const TripTables& tables) {
  TripNetwork net;
  if (!tables.rail) return platform::Error{"the rail network could not be read"};

  // emplace keeps the first place given for a code. Stops go in before stations, so a code found
  // in both tables leads to the stop.
  std::map<std::string, int, std::less<>> codes;
  for (const TripTables::Stop& row : tables.stops) {
    const std::string& code = row.BS_CODE;
    if (!row.LATITUDE || !row.LONGITUDE || code.empty()) continue;
    codes.emplace(code, static_cast<int>(net.mPlaces.size()));
    net.mPlaces.push_back({*row.LATITUDE, *row.LONGITUDE, code, row.BS_NAME, -1});
  }
  // Stops take the indexes below mStopCount and stations those from it on. Later steps tell the
  // two apart by this comparison alone, so the count must be taken before the first station is
  // added.
  net.mStopCount = static_cast<int>(net.mPlaces.size());
  for (const TripTables::Station& row : tables.stations) {
    const std::string& code = row.STN_CODE;
    if (!row.LATITUDE || !row.LONGITUDE || code.empty()) continue;
    const int place = static_cast<int>(net.mPlaces.size());
    const int station = static_cast<int>(net.mStationPlaces.size());
    net.mPlaces.push_back({*row.LATITUDE, *row.LONGITUDE, code, row.STN_NAME, station});
    net.mStationPlaces.push_back(place);
    codes.emplace(code, place);
    // A station code such as "NS24/NE6/CC1" is entered whole and again by each of its parts, all
    // leading to one place. At the last part, slash is the code's length, so start passes the end
    // and the loop stops.
    for (std::size_t start = 0; start <= code.size();) {
      std::size_t slash = std::min(code.find('/', start), code.size());
      if (slash > start) codes.emplace(code.substr(start, slash - start), place);
      start = slash + 1;
    }
  }
  if (net.mStopCount == 0) return platform::Error{"no bus stops"};
  // The map hands its entries over sorted by code, the order placeOf needs for its binary search.
  net.mCodes.assign(codes.begin(), codes.end());

  // Services: category and waits, by (number, direction).
  std::map<std::pair<std::string, int>, std::size_t> serviceRoute;
  std::vector<Route> services;
  for (const TripTables::Service& row : tables.services) {
    Route route;
    route.service = row.SI_SVC_NUM;
    route.direction = row.SI_SVC_DIR;
    route.categoryText = row.SI_SVC_CAT;
    route.category = categoryOf(route.categoryText);
    // The four waits are AM peak, AM off-peak, PM peak and PM off-peak; regularWait picks among
    // them by these positions.
    route.wait[0] = halfHeadway(row.SI_FREQ_AM_PK);
    route.wait[1] = halfHeadway(row.SI_FREQ_AM_OF);
    route.wait[2] = halfHeadway(row.SI_FREQ_PM_PK);
    route.wait[3] = halfHeadway(row.SI_FREQ_PM_OF);
    // Where a service and direction are listed twice, the later row wins, unlike the codes above,
    // where the first one does.
    serviceRoute[{route.service, route.direction}] = services.size();
    services.push_back(std::move(route));
  }

  // Routes: runs of rows of one service direction, in stop order.
  std::vector<double> earlySpeeds;
  std::vector<double> lateSpeeds;
  const std::vector<TripTables::Route>& rows = tables.routes;
  // A run ends where the service or direction changes, so the rows of one route must stand
  // together; rows split in two places make two routes. A run whose service is not in the services
  // table is passed over.
  for (std::size_t i = 0; i < rows.size();) {
    const std::string& service = rows[i].N;
    const int direction = rows[i].D;
    std::size_t end = i;
    while (end < rows.size() && rows[end].N == service && rows[end].D == direction) ++end;
    auto found = serviceRoute.find({service, direction});
    if (found != serviceRoute.end()) {
      Route route = services[found->second];
      route.first = static_cast<std::uint32_t>(net.mRouteStops.size());
      std::vector<std::pair<double, int>> firstBuses;
      std::vector<std::pair<double, int>> lastBuses;
      for (std::size_t r = i; r < end; ++r) {
        const TripTables::Route& row = rows[r];
        auto place = codes.find(row.K);
        const std::optional<double>& km = row.KM;
        // Rows are dropped when their code is unknown, when it leads to a station instead of a bus
        // stop, or when the distance is missing.
        if (place == codes.end() || place->second >= net.mStopCount || !km) continue;
        // The comparison of size with route.first makes sure that the last stop belongs to this
        // route; otherwise the first stop would be measured against the end of the route before.
        if (!net.mRouteStops.empty() && net.mRouteStops.size() > route.first &&
            *km < net.mRouteStops.back().km) {
          continue;  // a distance going backwards cannot be ridden
        }
        RouteStop stop;
        stop.place = place->second;
        stop.km = static_cast<float>(*km);
        if (row.H) {
          // The order of the three columns gives the index d, the same one boarding gets by
          // casting its DayType, so the two must stay in step.
          const std::optional<double>* firsts[3] = {&row.WF, &row.SF, &row.UF};
          const std::optional<double>* lasts[3] = {&row.WL, &row.SL, &row.UL};
          for (int d = 0; d < 3; ++d) {
            stop.firstBus[d] = hoursOf(*firsts[d]);
            stop.lastBus[d] = hoursOf(*lasts[d]);
          }
          // The speeds are derived from the hours at index 0 alone; the other two days add nothing
          // to them.
          if (stop.firstBus[0] >= 0) firstBuses.emplace_back(*km, stop.firstBus[0]);
          if (stop.lastBus[0] >= 0) lastBuses.emplace_back(*km, stop.lastBus[0]);
        }
        net.mRouteStops.push_back(stop);
      }
      route.count = static_cast<std::uint32_t>(net.mRouteStops.size() - route.first);
      if (route.count >= 2) {
        std::optional<double> early = derivedKmh(firstBuses);
        std::optional<double> late = derivedKmh(lastBuses);
        // A speed of 0 marks a route whose hours tell nothing. It is filled in further down, once
        // the medians over all routes are known.
        route.earlyKmh = static_cast<float>(early.value_or(0));
        route.lateKmh = static_cast<float>(late.value_or(0));
        if (early) earlySpeeds.push_back(*early);
        if (late) lateSpeeds.push_back(*late);
        net.mRoutes.push_back(std::move(route));
      } else {
        // A route with fewer than two stops cannot be ridden. Its stops are taken off again, so
        // that mRouteStops holds nothing but the stops of kept routes.
        net.mRouteStops.resize(route.first);
      }
    }
    i = end;
  }
  if (net.mRoutes.empty()) return platform::Error{"no bus routes"};
  net.mMedianEarlyKmh = median(earlySpeeds);
  net.mMedianLateKmh = median(lateSpeeds);
  // This must come before the factors below, which divide by the early median.
  if (net.mMedianEarlyKmh <= 0) net.mMedianEarlyKmh = OFF_PEAK_KMH;
  if (net.mMedianLateKmh <= 0) net.mMedianLateKmh = OFF_PEAK_KMH;
  // The factors scale a route's own early speed, so differences between routes remain: a route at
  // the median rides the peaks at PEAK_KMH, and one 10% faster than the median at 10% more.
  net.mPeakFactor = PEAK_KMH / net.mMedianEarlyKmh;
  net.mOffPeakFactor = OFF_PEAK_KMH / net.mMedianEarlyKmh;
  for (Route& route : net.mRoutes) {
    if (route.earlyKmh <= 0) route.earlyKmh = static_cast<float>(net.mMedianEarlyKmh);
    if (route.lateKmh <= 0) route.lateKmh = static_cast<float>(net.mMedianLateKmh);
  }

  // The routes at each place.
  std::vector<std::vector<RouteAt>> at(net.mPlaces.size());
  // An entry holds the route and the position of the stop within it. A route that calls twice at
  // one place, as a loop does, is listed there twice with different positions.
  for (std::size_t r = 0; r < net.mRoutes.size(); ++r) {
    for (std::uint32_t k = 0; k < net.mRoutes[r].count; ++k) {
      at[static_cast<std::size_t>(net.mRouteStops[net.mRoutes[r].first + k].place)].push_back(
          {static_cast<std::int32_t>(r), static_cast<std::int32_t>(k)});
    }
  }
  net.mRoutesAtStart.reserve(at.size() + 1);
  for (const auto& list : at) {
    net.mRoutesAtStart.push_back(static_cast<std::uint32_t>(net.mRoutesAt.size()));
    net.mRoutesAt.insert(net.mRoutesAt.end(), list.begin(), list.end());
  }
  // The closing offset lets routesAt read p + 1 for the last place too.
  net.mRoutesAtStart.push_back(static_cast<std::uint32_t>(net.mRoutesAt.size()));

  for (const std::string& date : tables.holidays) {
    if (!date.empty()) net.mHolidays.insert(date);
  }
  net.mFares = tables.fares;

  // The rail graph's nodes and links.
  const Graph& graph = *tables.rail;
  net.mRailCodes = graph.nodes;
  net.mRailLinks.resize(graph.nodes.size());
  // Rail nodes keep the graph's own indexes. -1 marks a node whose code belongs to no station, and
  // such a node still carries links for paths to pass through.
  net.mNodeStation.assign(graph.nodes.size(), -1);
  net.mStationNodes.resize(net.mStationPlaces.size());
  for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
    auto place = codes.find(graph.nodes[n]);
    if (place != codes.end() && place->second >= net.mStopCount) {
      const int station = net.mPlaces[static_cast<std::size_t>(place->second)].station;
      net.mNodeStation[n] = station;
      // An interchange has one node per line code, so a station may own several nodes; railSearch
      // starts from all of them at once.
      net.mStationNodes[static_cast<std::size_t>(station)].push_back(static_cast<int>(n));
    }
    for (const Edge& edge : graph.edges[n]) {
      // A transfer link's own time is not meaningful, so RAIL_CHANGE_MINUTES takes its place.
      // railSearch uses edge.to as an index unchecked: the graph's links must end at its own
      // nodes.
      net.mRailLinks[n].push_back(
          {edge.to, static_cast<float>(edge.isTransfer() ? RAIL_CHANGE_MINUTES : edge.time),
           static_cast<float>(edge.distance), edge.isTransfer()});
    }
  }
  net.buildWalks();
  net.buildRail();
  return net;
}

// Sorts the places into a grid of square cells in degrees, then uses placesNear on that grid to
// list the walks from each place. It needs at least one place, since the limits start at infinity;
// build has returned an error by then if there were no stops.
void TripNetwork::buildWalks() {
  double maxLat = -kInfinity;
  double maxLon = -kInfinity;
  mMinLat = kInfinity;
  mMinLon = kInfinity;
  for (const Place& place : mPlaces) {
    mMinLat = std::min(mMinLat, place.latitude);
    mMinLon = std::min(mMinLon, place.longitude);
    maxLat = std::max(maxLat, place.latitude);
    maxLon = std::max(maxLon, place.longitude);
  }
  // The added one gives the northernmost and easternmost places a cell of their own when they fall
  // exactly on a boundary.
  mCellsY = static_cast<int>((maxLat - mMinLat) / mCellDegrees) + 1;
  mCellsX = static_cast<int>((maxLon - mMinLon) / mCellDegrees) + 1;
  std::vector<std::vector<std::int32_t>> cells(static_cast<std::size_t>(mCellsX * mCellsY));
  for (std::size_t p = 0; p < mPlaces.size(); ++p) {
    const int cy = static_cast<int>((mPlaces[p].latitude - mMinLat) / mCellDegrees);
    const int cx = static_cast<int>((mPlaces[p].longitude - mMinLon) / mCellDegrees);
    cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(mCellsX) +
          static_cast<std::size_t>(cx)]
        .push_back(static_cast<std::int32_t>(p));
  }
  // The grid has to be complete in its flat form before the loop below, because placesNear reads
  // mCellStart and mCellPlaces.
  mCellStart.clear();
  mCellPlaces.clear();
  for (const auto& cell : cells) {
    mCellStart.push_back(static_cast<std::uint32_t>(mCellPlaces.size()));
    mCellPlaces.insert(mCellPlaces.end(), cell.begin(), cell.end());
  }
  mCellStart.push_back(static_cast<std::uint32_t>(mCellPlaces.size()));

  mWalksStart.clear();
  mWalks.clear();
  for (const Place& place : mPlaces) {
    mWalksStart.push_back(static_cast<std::uint32_t>(mWalks.size()));
    for (const Walk& walk :
         placesNear(place.latitude, place.longitude, TripPlanner::MAX_WALK_METRES)) {
      const Place& other = mPlaces[static_cast<std::size_t>(walk.place)];
      // A place finds itself at distance 0. Comparing addresses leaves out that one entry but
      // keeps another place at the same coordinates, such as a second code for one spot.
      if (&other == &place) continue;
      if (metresBetween(place.latitude, place.longitude, other.latitude, other.longitude) >
          TripPlanner::MAX_WALK_METRES) {
        continue;  // the nearest one alone, beyond the walk
      }
      mWalks.push_back(walk);
    }
  }
  mWalksStart.push_back(static_cast<std::uint32_t>(mWalks.size()));
}

std::vector<TripNetwork::Walk> TripNetwork::placesNear(double latitude, double longitude,
                                                       double metres) const {
  std::vector<Walk> near;
  // The quotient is cut to a whole number and one is added, so that part of a cell counts in full:
  // 2.4 cells become 3.
  const int reach = static_cast<int>(metres / (kEarthMetresPerDegree * mCellDegrees)) + 1;
  // floor, not a plain cast, because the point may lie south or west of the grid: -0.4 must become
  // cell -1, where a cast would give 0.
  const int cy = static_cast<int>(std::floor((latitude - mMinLat) / mCellDegrees));
  const int cx = static_cast<int>(std::floor((longitude - mMinLon) / mCellDegrees));
  for (int y = std::max(0, cy - reach); y <= std::min(mCellsY - 1, cy + reach); ++y) {
    for (int x = std::max(0, cx - reach); x <= std::min(mCellsX - 1, cx + reach); ++x) {
      const std::size_t cell = static_cast<std::size_t>(y) * static_cast<std::size_t>(mCellsX) +
                               static_cast<std::size_t>(x);
      for (std::uint32_t i = mCellStart[cell]; i < mCellStart[cell + 1]; ++i) {
        const Place& place = mPlaces[static_cast<std::size_t>(mCellPlaces[i])];
        const double d = metresBetween(latitude, longitude, place.latitude, place.longitude);
        // The block of cells is wider than the circle, so the distance itself decides.
        if (d <= metres) near.push_back({mCellPlaces[i], static_cast<float>(walkMinutes(d))});
      }
    }
  }
  // With nothing in range, the single nearest place is returned however far away it is, found by a
  // scan of all places. A caller that needs the limit kept must measure again, as buildWalks does.
  if (near.empty()) {
    double best = kInfinity;
    for (std::size_t p = 0; p < mPlaces.size(); ++p) {
      const double d =
          metresBetween(latitude, longitude, mPlaces[p].latitude, mPlaces[p].longitude);
      if (d < best) {
        best = d;
        near.assign(1, {static_cast<std::int32_t>(p), static_cast<float>(walkMinutes(d))});
      }
    }
  }
  // Equal walks are ordered by place index, so the result does not depend on how std::sort treats
  // ties.
  std::sort(near.begin(), near.end(), [](const Walk& a, const Walk& b) {
    return a.minutes != b.minutes ? a.minutes < b.minutes : a.place < b.place;
  });
  return near;
}

// Dijkstra's search from all nodes of one station to every rail node, by kilometres or by minutes.
// Starting at any of the station's codes costs nothing, so no change is charged at the departure.
// via holds the node before each one on its best path, -1 at the start nodes and at nodes not
// reached.
void TripNetwork::railSearch(int from, bool byDistance, std::vector<double>& cost,
                             std::vector<int>& via, std::vector<double>* higherKm) const {
  const std::size_t n = mRailCodes.size();
  cost.assign(n, kInfinity);
  via.assign(n, -1);
  if (higherKm) higherKm->assign(n, 0);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (int node : mStationNodes[static_cast<std::size_t>(from)]) {
    cost[static_cast<std::size_t>(node)] = 0;
    queue.push({0, node});
  }
  while (!queue.empty()) {
    auto [c, node] = queue.top();
    queue.pop();
    // The queue cannot lower an entry, so an improved node is pushed again. The older, costlier
    // copy is recognised here and skipped.
    if (c > cost[static_cast<std::size_t>(node)]) continue;
    for (const RailLink& link : mRailLinks[static_cast<std::size_t>(node)]) {
      const double next = c + (byDistance ? link.km : link.minutes);
      const auto to = static_cast<std::size_t>(link.to);
      if (next < cost[to]) {
        cost[to] = next;
        via[to] = node;
        // The higher-fare kilometres follow whichever path is best so far and are replaced along
        // with its cost. A ride counts by the line of the node it leaves; a change adds nothing.
        if (higherKm) {
          const bool higher =
              !link.change &&
              Graph::isHigherFareLine(linePrefix(mRailCodes[static_cast<std::size_t>(node)]));
          (*higherKm)[to] = (*higherKm)[static_cast<std::size_t>(node)] + (higher ? link.km : 0);
        }
        queue.push({next, link.to});
      }
    }
  }
}

// Fills the station-to-station tables, row `from`, column `to`. The two passes may choose
// different paths: mRailMinutes belongs to the quickest one, while mRailKm and mRailHigherKm both
// describe the shortest one.
void TripNetwork::buildRail() {
  const std::size_t s = mStationPlaces.size();
  mRailMinutes.assign(s * s, -1);
  mRailKm.assign(s * s, -1);
  mRailHigherKm.assign(s * s, 0);
  std::vector<double> cost;
  std::vector<double> higher;
  std::vector<int> via;
  for (std::size_t from = 0; from < s; ++from) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool byDistance = pass == 1;
      railSearch(static_cast<int>(from), byDistance, cost, via, byDistance ? &higher : nullptr);
      for (std::size_t to = 0; to < s; ++to) {
        double best = kInfinity;
        double bestHigher = 0;
        // Arrival at any of the station's codes will do, so no change is charged at the end
        // either.
        for (int node : mStationNodes[to]) {
          if (cost[static_cast<std::size_t>(node)] < best) {
            best = cost[static_cast<std::size_t>(node)];
            if (byDistance) bestHigher = higher[static_cast<std::size_t>(node)];
          }
        }
        // An unreachable pair keeps the -1 set at the start in mRailMinutes and mRailKm, and 0 in
        // mRailHigherKm.
        if (best == kInfinity) continue;
        if (byDistance) {
          mRailKm[from * s + to] = static_cast<float>(best);
          mRailHigherKm[from * s + to] = static_cast<float>(bestHigher);
        } else {
          mRailMinutes[from * s + to] = best;
        }
      }
    }
  }
}

// The search is run again because the tables keep costs but no paths. It weighs by minutes as the
// first pass of buildRail does, so the path fits mRailMinutes. The result lists node indexes from
// the departure on, and is empty when there is no way through.
std::vector<int> TripNetwork::railPath(int from, int to) const {
  std::vector<double> cost;
  std::vector<int> via;
  railSearch(from, false, cost, via, nullptr);
  int end = -1;
  for (int node : mStationNodes[static_cast<std::size_t>(to)]) {
    if (end < 0 || cost[static_cast<std::size_t>(node)] < cost[static_cast<std::size_t>(end)]) {
      end = node;
    }
  }
  std::vector<int> path;
  if (end < 0 || cost[static_cast<std::size_t>(end)] == kInfinity) return path;
  // Start nodes cost 0 and cannot be improved, so their via stays -1 and ends this walk.
  for (int node = end; node >= 0; node = via[static_cast<std::size_t>(node)]) {
    path.push_back(node);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

double TripNetwork::regularWait(int route, double minute) const {
  const Route& r = mRoutes[static_cast<std::size_t>(route)];
  switch (periodAt(minute)) {
    case Period::EARLY:
      // There is no published wait for the early hours: the AM off-peak one serves, or the AM peak
      // one when that is negative. The other periods have no such substitute, and a negative
      // result means no service.
      return r.wait[1] >= 0 ? r.wait[1] : r.wait[0];
    case Period::AM_PEAK:
      return r.wait[0];
    case Period::AM_OFF:
      return r.wait[1];
    case Period::PM_PEAK:
      return r.wait[2];
    case Period::PM_OFF:
    case Period::LATE:
      break;
  }
  return r.wait[3];
}

std::optional<double> TripNetwork::boarding(int route, int index, double minute,
                                            ServiceDay::DayType day) const {
  const Route& r = mRoutes[static_cast<std::size_t>(route)];
  // No one can board at the route's last stop, as there is no further stop to ride to.
  if (index < 0 || static_cast<std::uint32_t>(index) + 1 >= r.count) return std::nullopt;
  const double wait = regularWait(route, minute);
  if (wait < 0) return std::nullopt;
  double depart = minute + wait;
  const RouteStop& stop = stopOf(route, index);
  const int d = static_cast<int>(day);
  // When both hours are unknown, the wait alone decides. Otherwise both must be real times. With a
  // wait of 5 and buses from 330 to 1410, arriving at 320 departs at 330, and arriving at 1408
  // gives 1413, which is too late.
  if (stop.firstBus[d] != HOURS_UNKNOWN || stop.lastBus[d] != HOURS_UNKNOWN) {
    if (stop.firstBus[d] < 0 || stop.lastBus[d] < 0) return std::nullopt;
    depart = std::max(depart, static_cast<double>(stop.firstBus[d]));
    if (depart > stop.lastBus[d]) return std::nullopt;
  }
  return depart;
}

// The ride from one stop to the next, so index + 1 must still be on the route. The period at
// departure sets the speed for the whole hop: 1.5 km at 18 km/h takes 5 minutes. build has
// replaced speeds of 0, which the division relies on.
double TripNetwork::rideMinutes(int route, int index, double minute) const {
  const Route& r = mRoutes[static_cast<std::size_t>(route)];
  const double km = stopOf(route, index + 1).km - stopOf(route, index).km;
  double kmh = r.earlyKmh;
  switch (periodAt(minute)) {
    case Period::EARLY:
      break;
    case Period::AM_PEAK:
    case Period::PM_PEAK:
      kmh = r.earlyKmh * mPeakFactor;
      break;
    case Period::AM_OFF:
    case Period::PM_OFF:
      kmh = r.earlyKmh * mOffPeakFactor;
      break;
    case Period::LATE:
      kmh = r.lateKmh;
      break;
  }
  return km / kmh * 60;
}

// One span of hours serves all stations and days. Unlike boarding, a departure before the first
// train is refused and not moved up to it.
std::optional<double> TripNetwork::railBoarding(double minute) {
  const double depart = minute + TripPlanner::RAIL_WAIT_MINUTES;
  if (depart < RAIL_FIRST_MINUTE || depart > RAIL_LAST_MINUTE) return std::nullopt;
  return depart;
}

// Lengthens the straight-line distance by WALK_DETOUR to allow for the way streets run, then
// divides by the walking speed in metres per hour.
double TripNetwork::walkMinutes(double metres) {
  return metres * TripPlanner::WALK_DETOUR / (TripPlanner::WALK_KMH * 1000) * 60;
}

// Treats the area between the points as flat, with degrees of longitude shortened by the cosine of
// the middle latitude. That suits short distances and costs little; 0.01 degrees of latitude come
// to about 1,112 metres.
double TripNetwork::metresBetween(double lat1, double lon1, double lat2, double lon2) {
  const double midLat = (lat1 + lat2) / 2 * 3.14159265358979323846 / 180;
  const double dy = (lat2 - lat1) * kEarthMetresPerDegree;
  const double dx = (lon2 - lon1) * kEarthMetresPerDegree * std::cos(midLat);
  return std::sqrt(dx * dx + dy * dy);
}

// Returns the first entry and the one past the last, equal when no route stops there. The place
// must be a valid index, and the pointers hold as long as the network's arrays do.
std::pair<const TripNetwork::RouteAt*, const TripNetwork::RouteAt*> TripNetwork::routesAt(
    int place) const {
  const auto p = static_cast<std::size_t>(place);
  return {mRoutesAt.data() + mRoutesAtStart[p], mRoutesAt.data() + mRoutesAtStart[p + 1]};
}

std::pair<const TripNetwork::Walk*, const TripNetwork::Walk*> TripNetwork::walksFrom(
    int place) const {
  const auto p = static_cast<std::size_t>(place);
  return {mWalks.data() + mWalksStart[p], mWalks.data() + mWalksStart[p + 1]};
}

// A station is found by its full code or by one of its parts, and a bus stop by its code; -1 means
// that the code is unknown.
int TripNetwork::placeOf(std::string_view code) const {
  auto it = std::lower_bound(mCodes.begin(), mCodes.end(), code,
                             [](const auto& entry, std::string_view c) { return entry.first < c; });
  if (it == mCodes.end() || it->first != code) return -1;
  return it->second;
}

// An estimate of the memory held, not an exact figure. Arrays are mostly counted by capacity,
// because reserved room takes up memory even when unused.
std::size_t TripNetwork::tableBytes() const {
  std::size_t bytes = sizeof(*this);
  for (const Place& place : mPlaces) {
    bytes += sizeof(Place) + place.code.capacity() + place.name.capacity();
  }
  for (const Route& route : mRoutes) {
    bytes += sizeof(Route) + route.service.capacity() + route.categoryText.capacity();
  }
  bytes += mRouteStops.capacity() * sizeof(RouteStop);
  bytes +=
      mRoutesAtStart.capacity() * sizeof(std::uint32_t) + mRoutesAt.capacity() * sizeof(RouteAt);
  bytes += mWalksStart.capacity() * sizeof(std::uint32_t) + mWalks.capacity() * sizeof(Walk);
  bytes +=
      mCellStart.capacity() * sizeof(std::uint32_t) + mCellPlaces.capacity() * sizeof(std::int32_t);
  // sizeof of a container below is meant: the bytes of the object itself, beside its heap.
  for (const auto& [code, place] : mCodes)
    bytes += sizeof(place) + sizeof(code) + code.capacity();  // NOLINT(bugprone-sizeof-container)
  bytes += mStationPlaces.capacity() * sizeof(int) + mNodeStation.capacity() * sizeof(int);
  for (const auto& nodes : mStationNodes)
    bytes += sizeof(nodes) + nodes.capacity() * sizeof(int);  // NOLINT(bugprone-sizeof-container)
  for (const auto& code : mRailCodes)
    bytes += sizeof(code) + code.capacity();  // NOLINT(bugprone-sizeof-container)
  for (const auto& links : mRailLinks)
    bytes += sizeof(links) +  // NOLINT(bugprone-sizeof-container)
             links.capacity() * sizeof(RailLink);
  bytes += mRailMinutes.capacity() * sizeof(double);
  bytes += (mRailKm.capacity() + mRailHigherKm.capacity()) * sizeof(float);
  for (const auto& date : mHolidays) bytes += 48 + date.capacity();
  return bytes;
}
