/*
 * Finds earliest arrivals by settling states in order of time, over a graph copied once per number
 * of rides. Walking, alighting and riding on stay inside a layer, while boarding a bus or train
 * moves to the next one, so the layer index is the ride count. Each call then walks the parent
 * links back into readable traces and folds the destination's times into arrivals. Traces and the
 * settled count are overwritten by every call, so read them after earliest() and do not share one
 * object between threads.
 */
#include "tests/support/trip_reference.h"

#include <queue>
#include <vector>

namespace testing_support {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// One layer for each ride count from 0 to MAX_RIDES.
constexpr int kLayers = TripSearch::MAX_RIDES + 1;

}  // namespace

TripReference::Arrivals TripReference::earliest(const TripSearch::Ends& ends,
                                                const Arrivals* bounds) const {
  const std::size_t places = mNet.places().size();
  // State numbering inside one layer: places alighted, places walked to, bus positions (by
  // route and stop index), rail nodes, and the destination.
  std::vector<std::size_t> routeBase(mNet.routes().size());
  std::size_t busStates = 0;
  for (std::size_t r = 0; r < mNet.routes().size(); ++r) {
    routeBase[r] = busStates;
    busStates += mNet.routes()[r].count;
  }
  // With 3 places, 5 bus states and 2 rail nodes the blocks start at 0, 3, 6 and 11, the
  // destination is 13 and a layer holds 14 states. State 18 is then layer 1 (18 / 14), offset 4:
  // walked to place 1.
  const std::size_t alighted = 0;
  const std::size_t walked = places;
  const std::size_t bus = 2 * places;
  const std::size_t rail = bus + busStates;
  const std::size_t destination = rail + mNet.railCodes().size();
  const std::size_t layer = destination + 1;

  std::vector<double> time(layer * kLayers, kInfinity);
  std::vector<std::size_t> parent(layer * kLayers, static_cast<std::size_t>(-1));
  std::size_t current = static_cast<std::size_t>(-1);
  // -1 marks a place with no walk to the destination; of several walks from one place the shortest
  // is kept.
  std::vector<float> destinationWalk(places, -1);
  for (const TripNetwork::Walk& walk : ends.destination) {
    float& slot = destinationWalk[static_cast<std::size_t>(walk.place)];
    if (slot < 0 || walk.minutes < slot) slot = walk.minutes;
  }
  using Item = std::pair<double, std::size_t>;
  // std::greater puts the smallest pair on top: the earliest time first and, at equal times, the
  // lower state number, which means fewer rides first. The pruning by lowestLayer relies on that
  // order.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  // The fewest rides with which each state was settled so far.
  std::vector<std::size_t> lowestLayer(layer, kLayers);
  auto reach = [&](std::size_t state, double at) {
    if (at > ends.limitMinute || at >= time[state]) return;
    // Settled already with no more rides, and so no later.
    if (lowestLayer[state % layer] <= state / layer) return;
    time[state] = at;
    parent[state] = current;
    queue.push({at, state});
  };
  // Origin walks enter the walked block while current is still -1, so their parent is -1 and a
  // trace ends there.
  for (const TripNetwork::Walk& walk : ends.origin) {
    reach(walked + static_cast<std::size_t>(walk.place), ends.minute + walk.minutes);
  }

  // Which route and stop index each bus state stands for.
  std::vector<std::pair<int, int>> busOf(busStates);
  for (std::size_t r = 0; r < mNet.routes().size(); ++r) {
    for (std::uint32_t i = 0; i < mNet.routes()[r].count; ++i) {
      busOf[routeBase[r] + i] = {static_cast<int>(r), static_cast<int>(i)};
    }
  }

  mSettled = 0;
  while (!queue.empty()) {
    auto [at, state] = queue.top();
    queue.pop();
    // An improved state is pushed again rather than updated in the queue, so its older, later
    // entry is dropped here.
    if (at > time[state]) continue;
    const std::size_t k = state / layer;
    const std::size_t s = state % layer;
    // Reached no later with no more rides: whatever follows from here follows from there.
    if (lowestLayer[s] <= k) continue;
    lowestLayer[s] = k;
    ++mSettled;
    current = state;
    // The state counts as settled and its time stays recorded, but nothing is expanded from it.
    // The small margin keeps rounding from cutting off a state that lies exactly on the bound.
    if (bounds && at > (*bounds)[k] + 1e-6) continue;
    const std::size_t base = k * layer;
    if (s < bus) {
      const int place = static_cast<int>(s < walked ? s - alighted : s - walked);
      // Walks start only from an alighted state, so two walks never follow each other. Origin
      // walks land in the walked block, which leaves the destination unreachable in layer 0: a
      // journey needs at least one ride.
      if (s < walked) {
        auto [begin, end] = mNet.walksFrom(place);
        for (const auto* walk = begin; walk != end; ++walk) {
          reach(base + walked + static_cast<std::size_t>(walk->place), at + walk->minutes);
        }
        const float toDestination = destinationWalk[static_cast<std::size_t>(place)];
        if (toDestination >= 0) reach(base + destination, at + toDestination);
      }
      if (k + 1 < kLayers) {
        const std::size_t next = (k + 1) * layer;
        auto [begin, end] = mNet.routesAt(place);
        for (const auto* on = begin; on != end; ++on) {
          // Boarding leads on to the next stop: a ride passes at least one.
          if (auto depart = mNet.boarding(on->route, on->index, at, ends.day)) {
            // Boarding at stop index 2 enters the next layer at index 3, timed after the wait and
            // the first hop, so no state stands for sitting on the bus at the boarding stop.
            reach(next + bus + routeBase[static_cast<std::size_t>(on->route)] +
                      static_cast<std::size_t>(on->index) + 1,
                  *depart + mNet.rideMinutes(on->route, on->index, *depart));
          }
        }
        const int station = mNet.places()[static_cast<std::size_t>(place)].station;
        if (station >= 0) {
          if (auto depart = TripNetwork::railBoarding(at)) {
            // As on a bus, the first link is ridden; a change inside the station first
            // is never quicker than boarding at the other code.
            for (int node : mNet.nodesOfStation(station)) {
              for (const TripNetwork::RailLink& link :
                   mNet.railLinks()[static_cast<std::size_t>(node)]) {
                if (!link.change) {
                  reach(next + rail + static_cast<std::size_t>(link.to), *depart + link.minutes);
                }
              }
            }
          }
        }
      }
    } else if (s < rail) {
      const auto [route, index] = busOf[s - bus];
      // Alighting takes no time and no ride: the ride was counted on boarding.
      reach(base + alighted + static_cast<std::size_t>(mNet.stopOf(route, index).place), at);
      if (static_cast<std::uint32_t>(index) + 1 <
          mNet.routes()[static_cast<std::size_t>(route)].count) {
        // A route's stops have consecutive states, so state + 1 is its next stop. The check
        // against count keeps the last stop from running into the following route's block.
        reach(state + 1, at + mNet.rideMinutes(route, index, at));
      }
    } else if (s < destination) {
      const int node = static_cast<int>(s - rail);
      const int station = mNet.stationOfNode(node);
      if (station >= 0) {
        reach(base + alighted + static_cast<std::size_t>(mNet.stationPlace(station)), at);
      }
      // Change links are followed here too, in the same layer, so changing trains inside a station
      // adds minutes but not a ride.
      for (const TripNetwork::RailLink& link : mNet.railLinks()[static_cast<std::size_t>(node)]) {
        reach(base + rail + static_cast<std::size_t>(link.to), at + link.minutes);
      }
    }
  }

  mTrace.assign(kLayers, {});
  auto describe = [&](std::size_t state) {
    const std::size_t k = state / layer;
    const std::size_t s = state % layer;
    std::string text = std::to_string(k) + " " + std::to_string(time[state]) + " ";
    if (s < walked) return text + "alighted " + mNet.places()[s].code;
    if (s < bus) return text + "walked " + mNet.places()[s - walked].code;
    if (s < rail) {
      const auto [route, index] = busOf[s - bus];
      return text + "bus " + mNet.routes()[static_cast<std::size_t>(route)].service + " at " +
             mNet.places()[static_cast<std::size_t>(mNet.stopOf(route, index).place)].code;
    }
    if (s < destination) return text + "rail " + mNet.railCodes()[s - rail];
    return text + "destination";
  };
  mTrace.resize(kLayers);
  for (int k = 0; k < kLayers; ++k) {
    std::size_t state = static_cast<std::size_t>(k) * layer + destination;
    if (time[state] == kInfinity) continue;
    // Parents lead from the destination back to the origin, and inserting at the front turns that
    // into start first. A layer whose destination was not reached keeps an empty trace.
    for (; state != static_cast<std::size_t>(-1); state = parent[state]) {
      mTrace[static_cast<std::size_t>(k)].insert(mTrace[static_cast<std::size_t>(k)].begin(),
                                                 describe(state));
    }
  }

  Arrivals arrivals;
  double best = kInfinity;
  for (int k = 0; k < kLayers; ++k) {
    // The running minimum turns "exactly k rides" into "at most k": destination times of infinity,
    // 40, infinity, 35 become infinity, 40, 40, 35.
    best = std::min(best, time[static_cast<std::size_t>(k) * layer + destination]);
    arrivals[static_cast<std::size_t>(k)] = best;
  }
  return arrivals;
}

}  // namespace testing_support
