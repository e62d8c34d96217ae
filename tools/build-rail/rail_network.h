#pragma once
// The rail network as at the release date, from the network's node and link lists:
//
// - nodes are the line codes of the stations open by then, in the order of the node list;
//   a code given twice is the second node where a loop or branch closes: the loops ("STC",
//   "PTC") keep one node, while the second "BP6" (the Bukit Panjang loop) and "CC4" (the
//   line to Marina Bay) become the branch nodes "BP" and "CE", like the list's own "CG";
// - every link in both directions, at most one per ordered pair; links within one node
//   (a loop's closing transfer) are dropped;
// - transfer links (distance 0) as the list gives them, plus any missing between two codes
//   of one station;
// - a line link's distance is the great-circle distance between its ends, its time follows
//   from it (ride_times.h).

#include <map>
#include <string>
#include <vector>

#include "tools/import-data/import_error.h"
#include "tools/import-data/tables.h"

namespace build_rail {

struct Link {
  int from = 0;
  int to = 0;
  double distance = 0;
  double time = 0;
};

struct Position {
  double latitude = 0;
  double longitude = 0;
};

struct RailNetwork {
  std::vector<std::string> nodes;
  std::vector<Link> links;
  // The stations as the shipped database lists them (full codes joined by "/").
  std::vector<import_data::StationRow> stations;
  // Each single code's own position.
  std::map<std::string, Position> positions;
};

import_data::Expected<RailNetwork> readRailNetwork(const std::string& railDir,
                                                   const std::string& releaseDate);

}  // namespace build_rail
