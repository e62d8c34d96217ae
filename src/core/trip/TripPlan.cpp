#include "core/trip/TripPlan.h"

#include <utility>

TripPlanner::TripPlanner(std::shared_ptr<const TripNetwork> network)
    : mNetwork(std::move(network)) {}

TripResult TripPlanner::plan(const TripQuery& /*query*/) const {
  TripResult result;
  result.problem = TripProblem::NOT_READY;
  return result;
}

std::size_t TripPlanner::tableBytes() const { return 0; }

void TripPlanner::loadAsync(std::function<void(std::shared_ptr<const TripPlanner>)> done) {
  if (done) {
    done(nullptr);
  }
}
