/*
 * Turns two full station codes into candidate routes over the rail graph, picks the one to draw
 * and formats its figures as text. plan() splits both stations into single codes and, for each
 * pair, gathers two graph searches and a walk along the line, kept as distinct comma-joined texts.
 * The choice is made in two passes: by time with the change allowance while searching, then over
 * the collected texts with the fare as tie-breaker. No state is kept here between calls; what
 * carries over from one step to the next sits in the graph.
 */
#include "display/MRTRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/ai/Graph.h"
#include "net/API.h"

namespace {

void addUnique(std::vector<std::string>& paths, const std::string& route) {
  if (std::find(paths.begin(), paths.end(), route) == paths.end()) paths.push_back(route);
}

// The number after a code's two-letter prefix; 0 when what follows is not a whole number.
int numberAfterPrefix(const std::string& code) {
  if (code.size() <= 2) return 0;
  int value = 0;
  for (std::size_t i = 2; i < code.size(); ++i) {
    if (code[i] < '0' || code[i] > '9') return 0;
    value = value * 10 + (code[i] - '0');
    // Tested after each digit, so the int cannot overflow: at most 100,000 enters the next step,
    // which gives 1,000,009 at most.
    if (value > 100'000) return 0;
  }
  return value;
}

}  // namespace

int MRTRoutes::getTransferCount(Graph& graph, const Route& route) {
  // A route of five codes has four links, and the loop looks at the middle two (hop 2 and 3). With
  // fewer than four codes nothing is looked at, and writing the test as hop + 1 keeps an empty
  // route from wrapping below zero.
  int changes = 0;
  // Hops are counted from 1 to n - 1; the first and the last never count.
  for (std::size_t hop = 2; hop + 1 < route.size(); ++hop) {
    const auto edge = graph.getEdge(graph.indexOf(route[hop - 1]), graph.indexOf(route[hop]));
    if (edge && edge->distance == 0) ++changes;
  }
  return changes;
}

int MRTRoutes::fareOf(double distance, double higherFareDistance) {
  int fare = API::getAdultFares(distance);
  if (higherFareDistance != 0) {
    // For 10 km with 4 km on the higher-fare lines this gives ordinary(10) + higher(4) -
    // ordinary(4).
    fare +=
        API::getHigherSBSMRTAdultFares(higherFareDistance) - API::getAdultFares(higherFareDistance);
  }
  return fare;
}

std::optional<double> MRTRoutes::shortestDistance(Graph& graph, const std::string& start,
                                                  const std::string& end) {
  std::optional<double> best;
  for (const std::string& a : split(start, '/')) {
    for (const std::string& b : split(end, '/')) {
      // A shared code means both names stand for one station, so no search is needed.
      if (a == b) return 0.0;
      const Route route = graph.getPath(a, b, 0);
      if (route.empty()) continue;
      const double km = graph.getPathDistance(route);
      if (!best || km < *best) best = km;
    }
  }
  return best;
}

MRTRoutes::Measures MRTRoutes::measure(Graph& graph, const Route& route) {
  Measures m;
  m.ridingTime = graph.getPathTime(route, 0);
  m.allowanceTime = graph.getPathTime(route, CHANGE_ALLOWANCE);
  m.changes = getTransferCount(graph, route);
  m.distance = graph.getPathDistance(route);
  // This call is given no route, so its figure can only come from what the graph holds after
  // getPathDistance() above. Keep the two together and in this order.
  m.higherFareDistance = graph.getNELDistance();
  m.fare = fareOf(m.distance, m.higherFareDistance);
  return m;
}

MRTRoutes::Route MRTRoutes::sameLineRoute(Graph& graph, const std::string& a,
                                          const std::string& b) {
  if (a.size() < 2 || b.size() < 2 || a.compare(0, 2, b, 0, 2) != 0) return {};
  const std::string prefix = a.substr(0, 2);
  const int i = numberAfterPrefix(a);
  const int j = numberAfterPrefix(b);
  // The first code is rebuilt from its number, so a bare "CC" becomes "CC0" here and fails the
  // comparison with a at the end.
  Route route{prefix + std::to_string(i)};
  int last = i;
  const int step = j >= i ? 1 : -1;
  for (int n = i; n != j;) {
    n += step;
    const std::string code = prefix + std::to_string(n);
    // The link is sought from the last code reached, not from the number before n. That bridges
    // gaps in the numbering: with 5 linked straight to 7, last stays 5 at n = 6 and the step is
    // taken at n = 7.
    if (graph.getEdge(graph.indexOf(prefix + std::to_string(last)), graph.indexOf(code))) {
      route.push_back(code);
      last = n;
    }
  }
  if (route.size() > 1 && route.front() == a && route.back() == b) return route;
  return {};
}

MRTRoutes::Plan MRTRoutes::plan(Graph& graph, const std::string& start, const std::string& end) {
  Plan plan;
  double bestTime = std::numeric_limits<double>::max();
  int fastestChanges = 0;
  int chosenChanges = 0;
  double threshold = 0;

  // The pick by time with the change allowance, changes breaking a tie in favour of the
  // later route.
  const auto consider = [&](const Route& route) {
    const double t = graph.getPathTime(route, CHANGE_ALLOWANCE);
    // Zero means no time yet. The first route sets the threshold to its own time and then meets
    // neither branch, so for times 20, 20, 18 the choice stays empty until the 18.
    if (threshold == 0) threshold = t;
    if (t < threshold) {
      plan.chosen = route;
      chosenChanges = getTransferCount(graph, route);
      threshold = t;
    } else if (t == threshold && plan.chosen) {
      const int changes = getTransferCount(graph, route);
      if (chosenChanges >= changes) {
        plan.chosen = route;
        chosenChanges = changes;
      }
    }
  };

  const Route startCodes = split(start, '/');
  const Route endCodes = split(end, '/');
  for (const std::string& a : startCodes) {
    for (const std::string& b : endCodes) {
      // Both searches of a pair run in one direction, from the lower node index.
      const bool reversed = graph.indexOf(a) > graph.indexOf(b);
      const auto search = [&](int mode) {
        Route route = reversed ? graph.getPath(b, a, mode) : graph.getPath(a, b, mode);
        // Turned back so that the route starts at a, whichever way it was searched.
        if (reversed) std::reverse(route.begin(), route.end());
        return route;
      };

      const Route quickest = search(1);
      if (!quickest.empty()) {
        addUnique(plan.paths, join(quickest));
        const double time = graph.getPathTime(quickest, 0);
        const int changes = getTransferCount(graph, quickest);
        if (time < bestTime) {
          plan.fastest = quickest;
          fastestChanges = changes;
          bestTime = time;
        } else if (time == bestTime && fastestChanges >= changes) {
          plan.fastest = quickest;
          fastestChanges = changes;
        }
        consider(quickest);
      }

      const Route fewerChanges = search(2);
      if (!fewerChanges.empty()) {
        addUnique(plan.paths, join(fewerChanges));
        consider(fewerChanges);
      }

      // This route skips consider() and competes only in the fare check below.
      const Route alongLine = sameLineRoute(graph, a, b);
      if (!alongLine.empty()) addUnique(plan.paths, join(alongLine));
    }
  }

  // The fare check: a route of a shorter time, or of the same time and a lower fare.
  const Measures fastest = measure(graph, plan.fastest);
  int bestFare = fastest.fare;
  for (const std::string& text : plan.paths) {
    const Route route = split(text);
    const double t = graph.getPathTime(route, CHANGE_ALLOWANCE);
    const int fare = measure(graph, route).fare;
    if (t < threshold) {
      plan.chosen = route;
    } else if (t == threshold && fare < bestFare) {
      plan.chosen = route;
      bestFare = fare;
    }
  }

  if (plan.chosen) {
    plan.shown = *plan.chosen;
  } else {
    plan.shown = plan.fastest;
    if (!plan.shown.empty()) addUnique(plan.paths, join(plan.shown));
  }
  return plan;
}

std::string MRTRoutes::join(const Route& route) {
  std::string text;
  for (const std::string& code : route) {
    if (!text.empty()) text += ',';
    text += code;
  }
  return text;
}

MRTRoutes::Route MRTRoutes::split(std::string_view text, char separator) {
  Route parts;
  std::size_t start = 0;
  // Empty pieces are dropped, so "NS24//CC1" gives two codes and an empty text none.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string MRTRoutes::distanceText(double km) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f km", km);
  return buffer;
}

std::string MRTRoutes::timeText(double ridingTime, int changes) {
  // The riding time loses its fraction before the allowance is added: 21.9 minutes with 2 changes
  // shows 21 + 6 = 27.
  const long long minutes = static_cast<long long>(std::trunc(ridingTime)) +
                            static_cast<long long>(CHANGE_ALLOWANCE) * changes;
  return std::to_string(minutes) + (minutes > 1 ? " mins" : " min");
}

std::string MRTRoutes::transferText(int changes) {
  if (changes == 0) return "-";
  return std::to_string(changes) + (changes > 1 ? " changes" : " change");
}

std::string MRTRoutes::fareText(int cents) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "*S$%.2f", cents / 100.0);
  return buffer;
}
