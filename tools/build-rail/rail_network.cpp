/*
 * Turns the station and link tables into an indexed graph. A first pass over the station records
 * fixes each node's final code and whether it is open, and registers the open ones with the
 * builder. The link pass then resolves node ids through that result, so it has to come second.
 * Transfers between codes of one station are filled in last, and any failure on the way returns an
 * error instead of a partial network.
 */
#include "tools/build-rail/rail_network.h"

#include <algorithm>
#include <set>
#include <utility>

#include "src/core/ai/MRTLines.h"
#include "tools/build-rail/ride_times.h"
#include "tools/import-data/dataset.h"
#include "tools/import-data/field_reader.h"
#include "tools/import-data/import_report.h"
#include "tools/import-data/rail_stations.h"

namespace build_rail {
namespace {

using import_data::Expected;
using import_data::FieldReader;
using import_data::ImportError;

// The second node of these codes is a branch node of its own.
const std::map<std::string, std::string> kBranchOfSecondNode = {{"BP6", "BP"}, {"CC4", "CE"}};

struct NodeRecord {
  std::string code;  // as the graph names it
  bool open = false;
};

class NetworkBuilder {
public:
  RailNetwork network;

  // Indexes follow first registration and links store them, so the node list may only grow at its
  // end.
  int nodeIndex(const std::string& code) {
    auto it = index_.find(code);
    if (it != index_.end()) return it->second;
    int idx = static_cast<int>(network.nodes.size());
    network.nodes.push_back(code);
    index_.emplace(code, idx);
    return idx;
  }
  bool has(const std::string& code) const { return index_.count(code) != 0; }
  // Throws for an unregistered code, so callers first make sure that the node is open or ask
  // has().
  int find(const std::string& code) const { return index_.at(code); }

  // The first link added for a pair wins: once 3 to 7 has a riding time, a later zero transfer
  // between them changes nothing.
  void addBothWays(int a, int b, double distance, double time) {
    if (a == b) return;
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      if (pairs_.insert({from, to}).second) network.links.push_back({from, to, distance, time});
    }
  }

private:
  std::map<std::string, int> index_;
  std::set<std::pair<int, int>> pairs_;
};

}  // namespace

Expected<RailNetwork> readRailNetwork(const std::string& railDir, const std::string& releaseDate) {
  Expected<import_data::Dataset> stations = import_data::readDataset(railDir, "stations");
  if (!stations) return ImportError{stations.error()};
  Expected<import_data::Dataset> links = import_data::readDataset(railDir, "links");
  if (!links) return ImportError{links.error()};

  NetworkBuilder builder;
  import_data::Tables tables;
  import_data::ImportReport report;
  if (auto error = import_data::buildStations(*stations, releaseDate, tables, report)) {
    return *error;
  }
  builder.network.stations = std::move(tables.stations);

  std::map<std::string, NodeRecord> byNodeId;
  std::set<std::string> seen;
  for (const import_data::SourceRecord& record : stations->records) {
    FieldReader fields(record);
    std::string id = fields.text("node_id");
    std::string code = fields.text("code");
    double latitude = fields.real("lat");
    double longitude = fields.real("lng");
    std::string opened = fields.text("opening_date");
    if (fields.error()) return *fields.error();
    // The dates are compared as text, which gives date order only when both are written alike,
    // year first.
    NodeRecord node{code, opened <= releaseDate};
    // A code counts as seen even if its node is not open yet, so list order alone decides which
    // "CC4" becomes "CE".
    if (!seen.insert(code).second) {
      auto branch = kBranchOfSecondNode.find(code);
      if (branch != kBranchOfSecondNode.end()) node.code = branch->second;
    }
    if (node.open) {
      builder.nodeIndex(node.code);
      // A repeated loop code keeps the position of its first open node, because emplace does not
      // overwrite.
      builder.network.positions.emplace(node.code, Position{latitude, longitude});
    }
    // Unopened nodes are kept too, so that a link to one is skipped below rather than reported as
    // unlisted.
    byNodeId.emplace(id, node);
  }

  for (const import_data::SourceRecord& record : links->records) {
    FieldReader fields(record);
    std::string from = fields.text("from_node");
    std::string to = fields.text("to_node");
    std::string type = fields.text("travel_type");
    if (fields.error()) return *fields.error();
    auto a = byNodeId.find(from);
    auto b = byNodeId.find(to);
    if (a == byNodeId.end() || b == byNodeId.end()) {
      return ImportError{record.where + ": a link to a node that is not listed"};
    }
    if (!a->second.open || !b->second.open) continue;
    const std::string& codeA = a->second.code;
    const std::string& codeB = b->second.code;
    if (type == "transfer") {
      builder.addBothWays(builder.find(codeA), builder.find(codeB), 0, 0);
    } else {
      const Position& pa = builder.network.positions.at(codeA);
      const Position& pb = builder.network.positions.at(codeB);
      double km = distanceKm(pa.latitude, pa.longitude, pb.latitude, pb.longitude);
      // Both directions share one time, worked out from the to_node's code: 1.5 km at 45 km/h plus
      // the dwell is 2.5 minutes.
      builder.addBothWays(builder.find(codeA), builder.find(codeB), km, rideMinutes(km, codeB));
    }
  }

  for (const import_data::StationRow& station : builder.network.stations) {
    std::vector<std::string> codes = mrt_lines::split(station.code, '/');
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // Starting at i + 1 takes each pair once: three codes give 0-1, 0-2 and 1-2.
      for (std::size_t j = i + 1; j < codes.size(); ++j) {
        if (builder.has(codes[i]) && builder.has(codes[j])) {
          builder.addBothWays(builder.find(codes[i]), builder.find(codes[j]), 0, 0);
        }
      }
    }
  }
  // A member is not moved implicitly on return; without std::move the whole network would be
  // copied.
  return std::move(builder.network);
}

}  // namespace build_rail
