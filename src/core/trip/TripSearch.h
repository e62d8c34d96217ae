#pragma once
// The rounds of the search: round k holds, for every place, the earliest arrival with at most
// k rides, by a ride and by a ride and a walk after it (one walk between two rides, as a
// rider would). Each round scans the bus routes that stop at a place improved in the round
// before, and the rail from every station improved then; a rail ride from entry to exit is
// one ride however many lines it changes between inside stations.
//
// After the search, the earliest arrival at the destination for each number of rides, and the
// steps of the journey that makes it.

#include <vector>

#include "core/trip/TripNetwork.h"

class TripSearch {
public:
  static constexpr int MAX_RIDES = 6;  // five transfers

  struct Ends {
    // Places the rider walks to from the start, and walks to the destination from.
    std::vector<TripNetwork::Walk> origin;
    std::vector<TripNetwork::Walk> destination;
    double minute = 0;       // service-day minute of setting off
    double limitMinute = 0;  // nothing arriving later counts
    ServiceDay::DayType day = ServiceDay::DayType::WEEKDAY;
  };

  struct Step {
    enum class Kind { WALK, BUS, RAIL } kind = Kind::WALK;
    // Places; -1 for the start or the destination of a walk.
    int fromPlace = -1;
    int toPlace = -1;
    int route = -1;  // bus
    int boardIndex = 0;
    int alightIndex = 0;
    double readyMinute = 0;  // at the boarding place (walks: the start)
    double boardMinute = 0;  // on board (walks: the start)
    double endMinute = 0;
  };

  explicit TripSearch(const TripNetwork& network) : mNet(network) {}

  void run(const Ends& ends);
  // The earliest arrival at the destination with at most `rides` rides; infinite when none.
  double arrival(int rides) const;
  // The steps of the journey of `arrival(rides)`, in order; empty when there is none.
  std::vector<Step> journey(int rides) const;

private:
  enum class By : signed char { NONE, ORIGIN, WALK, RIDE };
  struct Label {
    double best;
    double ride;
    double boardMinute;
    int walkFrom;  // the place walked from (WALK), or the start's walk index (ORIGIN)
    int route;     // -1 for rail
    int boardPlace;
    int boardIndex;  // bus: stop index; rail: station
    int alightIndex;
    signed char bestRound;
    signed char rideRound;
    By bestBy;
  };
  struct Arrival {
    double minute;
    int place;
    int round;
    float walk;
  };

  void scanRoute(int route, int from, int round);
  void scanRail(int station, int round);
  void offerRide(int place, int round, double minute, int route, int boardPlace, int boardIndex,
                 int alightIndex, double boardMinute);

  const TripNetwork& mNet;
  Ends mEnds;
  std::vector<std::vector<Label>> mLabels;  // by round, by place
  std::vector<float> mDestinationWalk;      // by place; negative when not near
  std::vector<Arrival> mArrivals;           // by round
  std::vector<int> mImproved;               // places whose ride improved this round
  std::vector<char> mImprovedFlag;
  double mBound = 0;
};
