#pragma once
// The journey planner's arithmetic over the rail graph: what a route measures (riding time,
// time with the change allowance, changes, distance, the part on the higher-fare lines, the
// fare), the routes between two stations with the one to show, and the texts of the results
// bar. The rail map asks it when the rider has tapped a start and an end station.
//
// A route is a list of single codes, start first. Stations are given by their full codes
// ("NS24/NE6/CC1"); every code of the start is tried against every code of the end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Graph;

class MRTRoutes {
public:
  using Route = std::vector<std::string>;

  // Minutes added for each change, in the choice of a route and in the time shown.
  static constexpr double CHANGE_ALLOWANCE = 3;

  struct Measures {
    double ridingTime = 0;          // minutes, changes free
    double allowanceTime = 0;       // minutes, CHANGE_ALLOWANCE for each change on the way
    int changes = 0;                // transfer links passed, the first and last hop aside
    double distance = 0;            // km
    double higherFareDistance = 0;  // km on the higher-fare lines
    int fare = 0;                   // adult card fare, cents
  };

  // The routes found between two stations and the one to draw.
  struct Plan {
    // Every distinct route found, as its codes joined by ",", in the order found.
    std::vector<std::string> paths;
    // The shortest riding time; among equal times the one found last with no more changes.
    Route fastest;
    // The pick by time with the change allowance, then fare; none when nothing beat the
    // first route's time.
    std::optional<Route> chosen;
    // What the map draws: the chosen route, else the fastest; empty when no route joins the
    // two stations.
    Route shown;
  };

  // The number of hops, other than the first and the last, whose link is a transfer link.
  static int getTransferCount(Graph& graph, const Route& route);
  // Fare in cents of a journey of `distance` km with `higherFareDistance` km of it on the
  // higher-fare lines: the ordinary fare of the whole, plus the difference between the two
  // tables for the higher-fare part's length.
  static int fareOf(double distance, double higherFareDistance);
  // The shortest distance between two stations (their codes joined by "/"), over every pair of
  // their codes; none when no path joins them.
  static std::optional<double> shortestDistance(Graph& graph, const std::string& start,
                                                const std::string& end);
  static Measures measure(Graph& graph, const Route& route);

  static Plan plan(Graph& graph, const std::string& start, const std::string& end);
  // The walk along one line from a to b, one number at a time, over the links the graph
  // has; empty unless both codes are on the same line and the walk arrives at b.
  static Route sameLineRoute(Graph& graph, const std::string& a, const std::string& b);

  static std::string join(const Route& route);
  static Route split(std::string_view text, char separator = ',');

  // The results bar's cells.
  static std::string distanceText(double km);                   // "12.3 km"
  static std::string timeText(double ridingTime, int changes);  // "0 min", "1 min", "25 mins"
  static std::string transferText(int changes);                 // "-", "1 change", "2 changes"
  static std::string fareText(int cents);                       // "*S$1.78"
};
