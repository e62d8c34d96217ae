#pragma once
// A plain time-dependent Dijkstra over the trip planner's network, as a check of the planner:
// states are a rider at a place (having just alighted, or having walked there), on a bus at
// one stop of one route, or on a train at one rail node, each with the number of rides so
// far. A ride passes at least one stop. It uses the network's own wait, ride and walk functions and
// nothing of the planner's search.

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "core/trip/TripSearch.h"

namespace testing_support {

class TripReference {
public:
  using Arrivals = std::array<double, TripSearch::MAX_RIDES + 1>;

  explicit TripReference(const TripNetwork& network) : mNet(network) {}

  // The earliest arrival at the destination with at most k rides, for each k; infinite where
  // there is none by the limit. `bounds`, where given, lets states of k rides later than
  // bounds[k] go unexpanded (they cannot beat an arrival already known by then).
  Arrivals earliest(const TripSearch::Ends& ends, const Arrivals* bounds = nullptr) const;

  // The states of the last call's earliest journey of exactly k rides, start first, as text.
  const std::vector<std::string>& trace(int k) const { return mTrace[static_cast<std::size_t>(k)]; }

  // States settled by the last call.
  std::size_t settled() const { return mSettled; }

private:
  const TripNetwork& mNet;
  mutable std::size_t mSettled = 0;
  mutable std::vector<std::vector<std::string>> mTrace;
};

}  // namespace testing_support
