/*
 * Finds the earliest arrival for each number of rides by working in rounds, then follows the
 * labels back to list the journey's steps. run must come first: it fills labels by round and
 * place, with scanRoute and scanRail reading the round before and writing the current one through
 * offerRide. Places that got better, by a ride or the walk after it, feed the next round. The
 * network is held by reference, so it must outlive the search.
 */
#include "core/trip/TripSearch.h"
#include "utils/NumberLimits.h"

#include <algorithm>
#include <limits>

namespace {

using number_limits::kInfinity;

// In minutes. An unset ride is infinite and stays so less this margin, so the first finite offer
// still passes.
constexpr double kSameMinute = 1e-9;

}  // namespace

// Rebuilds every table, so one object can serve query after query. Arrivals are counted from a
// ride's end only, so a trip on foot alone is not found and arrival(0) stays infinite.
void TripSearch::run(const Ends& ends) {
  mEnds = ends;
  const std::size_t places = mNet.places().size();
  const Label empty{kInfinity, kInfinity, 0, -1, -1, -1, 0, 0, 0, 0, By::NONE};
  mLabels.assign(MAX_RIDES + 1, std::vector<Label>(places, empty));
  mDestinationWalk.assign(places, -1);
  for (const TripNetwork::Walk& walk : ends.destination) {
    float& slot = mDestinationWalk[static_cast<std::size_t>(walk.place)];
    if (slot < 0 || walk.minutes < slot) slot = walk.minutes;
  }
  mArrivals.assign(MAX_RIDES + 1, Arrival{kInfinity, -1, 0, 0});
  mImprovedFlag.assign(places, 0);
  // Shrinks to the best arrival found so far; anything later is dropped, anything equal still
  // passes.
  mBound = ends.limitMinute;

  std::vector<int> marked;
  for (std::size_t i = 0; i < ends.origin.size(); ++i) {
    const TripNetwork::Walk& walk = ends.origin[i];
    Label& label = mLabels[0][static_cast<std::size_t>(walk.place)];
    const double at = ends.minute + walk.minutes;
    if (at < label.best && at <= mBound) {
      if (label.bestBy == By::NONE) marked.push_back(walk.place);
      label.best = at;
      label.bestBy = By::ORIGIN;
      label.walkFrom = static_cast<int>(i);
    }
  }

  std::vector<int> routeFrom(mNet.routes().size(), -1);
  std::vector<int> routes;
  std::vector<char> isMarked(places, 0);
  for (int round = 1; round <= MAX_RIDES && !marked.empty(); ++round) {
    // Starting from a copy is what makes a round mean at most this many rides: a place not
    // improved keeps its older label, with the round it came from.
    mLabels[static_cast<std::size_t>(round)] = mLabels[static_cast<std::size_t>(round - 1)];
    mArrivals[static_cast<std::size_t>(round)] = mArrivals[static_cast<std::size_t>(round - 1)];

    routes.clear();
    std::vector<int> stations;
    for (int place : marked) {
      auto [begin, end] = mNet.routesAt(place);
      for (const auto* at = begin; at != end; ++at) {
        // Negative means not queued yet. One scan from the earliest improved stop covers the later
        // ones: stops 9 and 4 improved on one route give a single scan from 4.
        int& from = routeFrom[static_cast<std::size_t>(at->route)];
        if (from < 0) routes.push_back(at->route);
        if (from < 0 || at->index < from) from = at->index;
      }
      const int station = mNet.places()[static_cast<std::size_t>(place)].station;
      if (station >= 0) stations.push_back(station);
    }
    mImproved.clear();
    for (int route : routes) {
      scanRoute(route, routeFrom[static_cast<std::size_t>(route)], round);
      // Back to not queued, or the next round would skip the route.
      routeFrom[static_cast<std::size_t>(route)] = -1;
    }
    for (int station : stations) scanRail(station, round);

    // Where a ride improved: the place itself, the destination, and the walks from it.
    std::vector<Label>& labels = mLabels[static_cast<std::size_t>(round)];
    std::vector<int> next;
    auto mark = [&](int place) {
      if (!isMarked[static_cast<std::size_t>(place)]) {
        isMarked[static_cast<std::size_t>(place)] = 1;
        next.push_back(place);
      }
    };
    for (int place : mImproved) {
      mImprovedFlag[static_cast<std::size_t>(place)] = 0;
      Label& label = labels[static_cast<std::size_t>(place)];
      // A ride that loses to an earlier walk leaves best alone but still counts below, since a
      // walk may follow only a ride. With best 500 on foot and a ride at 503, a 4-minute walk from
      // here offers 507, not 504.
      if (label.ride < label.best) {
        label.best = label.ride;
        label.bestBy = By::RIDE;
        label.bestRound = static_cast<signed char>(round);
        mark(place);
      }
      const float toDestination = mDestinationWalk[static_cast<std::size_t>(place)];
      Arrival& arrival = mArrivals[static_cast<std::size_t>(round)];
      if (toDestination >= 0 && label.ride + toDestination < arrival.minute &&
          label.ride + toDestination <= ends.limitMinute) {
        arrival = {label.ride + toDestination, place, round, toDestination};
        mBound = std::min(mBound, arrival.minute);
      }
    }
    // A second pass, so that walks are compared with all of this round's rides. They start from
    // ride times; starting from best could chain two walks.
    for (int place : mImproved) {
      const double from = labels[static_cast<std::size_t>(place)].ride;
      auto [begin, end] = mNet.walksFrom(place);
      for (const auto* walk = begin; walk != end; ++walk) {
        Label& label = labels[static_cast<std::size_t>(walk->place)];
        const double at = from + walk->minutes;
        if (at < label.best && at <= mBound) {
          label.best = at;
          label.bestBy = By::WALK;
          label.bestRound = static_cast<signed char>(round);
          label.walkFrom = place;
          mark(walk->place);
        }
      }
    }
    for (int place : next) isMarked[static_cast<std::size_t>(place)] = 0;
    marked = std::move(next);
  }
  // Rounds the search did not need hold what the last one found.
  for (std::size_t round = 1; round < mArrivals.size(); ++round) {
    // The copied entry keeps the round it was found in, so journey reads labels that were filled,
    // not those of a round never run.
    if (mArrivals[round].minute > mArrivals[round - 1].minute)
      mArrivals[round] = mArrivals[round - 1];
  }
}

void TripSearch::offerRide(int place, int round, double minute, int route, int boardPlace,
                           int boardIndex, int alightIndex, double boardMinute) {
  if (minute > mBound) return;
  Label& label = mLabels[static_cast<std::size_t>(round)][static_cast<std::size_t>(place)];
  // Better by more than the rounding of sums taken in another order, or a split ride could
  // win by nothing.
  if (minute >= label.ride - kSameMinute) return;
  label.ride = minute;
  label.rideRound = static_cast<signed char>(round);
  label.route = route;
  label.boardPlace = boardPlace;
  label.boardIndex = boardIndex;
  label.alightIndex = alightIndex;
  label.boardMinute = boardMinute;
  if (!mImprovedFlag[static_cast<std::size_t>(place)]) {
    mImprovedFlag[static_cast<std::size_t>(place)] = 1;
    mImproved.push_back(place);
  }
}

// Rides one route from stop index from to its end. Boarding reads the previous round's labels, so
// a ride found in this round cannot feed another in the same round.
void TripSearch::scanRoute(int route, int from, int round) {
  const std::vector<Label>& before = mLabels[static_cast<std::size_t>(round - 1)];
  const auto count = static_cast<int>(mNet.routes()[static_cast<std::size_t>(route)].count);
  bool onBoard = false;
  double minute = 0;
  double boardMinute = 0;
  int boardIndex = 0;
  int boardPlace = -1;
  for (int i = from; i < count; ++i) {
    const int place = mNet.stopOf(route, i).place;
    if (onBoard && i > boardIndex) {
      offerRide(place, round, minute, route, boardPlace, boardIndex, i, boardMinute);
    }
    const double ready = before[static_cast<std::size_t>(place)].best;
    // Even on board, a rider who could be at this stop sooner may catch an earlier bus. With the
    // bus here at 500, ready at 490 and a departure at 494, boarding moves to this stop and later
    // stops count from 494.
    if (ready < kInfinity && (!onBoard || ready < minute)) {
      std::optional<double> depart = mNet.boarding(route, i, ready, mEnds.day);
      if (depart && (!onBoard || *depart < minute)) {
        onBoard = true;
        minute = *depart;
        boardMinute = *depart;
        boardIndex = i;
        boardPlace = place;
      }
    }
    if (onBoard) {
      // A trip past the bound helps nobody further on, but a later stop may board earlier.
      if (minute > mBound) {
        onBoard = false;
        continue;
      }
      if (i + 1 < count) minute += mNet.rideMinutes(route, i, minute);
    }
  }
}

// Offers one ride to every station reachable from this one, all with the same departure. A route
// of -1 marks the ride as rail, and the two index fields carry station numbers.
void TripSearch::scanRail(int station, int round) {
  const int place = mNet.stationPlace(station);
  const double ready =
      mLabels[static_cast<std::size_t>(round - 1)][static_cast<std::size_t>(place)].best;
  std::optional<double> depart = TripNetwork::railBoarding(ready);
  if (!depart) return;
  for (int to = 0; to < mNet.stationCount(); ++to) {
    const double minutes = mNet.railMinutes(station, to);
    if (to == station || minutes < 0) continue;
    offerRide(mNet.stationPlace(to), round, *depart + minutes, -1, place, station, to, *depart);
  }
}

double TripSearch::arrival(int rides) const {
  if (rides < 0 || rides >= static_cast<int>(mArrivals.size())) return kInfinity;
  return mArrivals[static_cast<std::size_t>(rides)].minute;
}

std::vector<TripSearch::Step> TripSearch::journey(int rides) const {
  std::vector<Step> steps;
  if (arrival(rides) == kInfinity) return steps;
  const Arrival& end = mArrivals[static_cast<std::size_t>(rides)];
  const Label* label =
      &mLabels[static_cast<std::size_t>(end.round)][static_cast<std::size_t>(end.place)];
  steps.push_back(
      {Step::Kind::WALK, end.place, -1, -1, 0, 0, label->ride, label->ride, end.minute});
  int place = end.place;
  // From a ride's end back to the start: the ride, then how its boarding place was reached.
  for (int guard = 0; guard <= 2 * MAX_RIDES + 2; ++guard) {
    const Label& ride =
        mLabels[static_cast<std::size_t>(label->rideRound)][static_cast<std::size_t>(place)];
    // The scans board from the round before the ride's, so the ready time is read there: a ride of
    // round 3 boards from round 2.
    const Label& ready = mLabels[static_cast<std::size_t>(ride.rideRound - 1)]
                                [static_cast<std::size_t>(ride.boardPlace)];
    Step step;
    step.kind = ride.route < 0 ? Step::Kind::RAIL : Step::Kind::BUS;
    step.fromPlace = ride.boardPlace;
    step.toPlace = place;
    step.route = ride.route;
    step.boardIndex = ride.boardIndex;
    step.alightIndex = ride.alightIndex;
    step.readyMinute = ready.best;
    step.boardMinute = ride.boardMinute;
    step.endMinute = ride.ride;
    steps.push_back(step);
    place = ride.boardPlace;
    // The ready label may be a copy; bestRound names the round that set it, where the place walked
    // from still has the ride the walk began with.
    const Label& reached =
        mLabels[static_cast<std::size_t>(ready.bestRound)][static_cast<std::size_t>(place)];
    if (reached.bestBy == By::ORIGIN) {
      const TripNetwork::Walk& walk = mEnds.origin[static_cast<std::size_t>(reached.walkFrom)];
      steps.push_back({Step::Kind::WALK, -1, place, -1, 0, 0, mEnds.minute, mEnds.minute,
                       mEnds.minute + walk.minutes});
      std::reverse(steps.begin(), steps.end());
      return steps;
    }
    if (reached.bestBy == By::WALK) {
      const int from = reached.walkFrom;
      const Label& alighted =
          mLabels[static_cast<std::size_t>(reached.bestRound)][static_cast<std::size_t>(from)];
      steps.push_back(
          {Step::Kind::WALK, from, place, -1, 0, 0, alighted.ride, alighted.ride, reached.best});
      place = from;
      label = &alighted;
    } else {
      label = &reached;
    }
  }
  // Each turn goes back one ride and at least one round, so at most six turns reach the start;
  // running out gives an empty journey.
  return {};
}
