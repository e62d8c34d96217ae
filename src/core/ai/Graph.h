#pragma once
// The rail network as a directed graph over station codes ("NS24", "NE6", "STC", and the
// branch nodes "BP", "CG", "CE"), with shortest paths under three cost modes and the
// measures of a path: distance, the part of it on the higher-fare lines, and riding time.
//
// Cost of a link by mode: 0 its distance; 1 its time, changes free; 2 its time, 3 minutes for
// each transfer link. The search keeps its working lists here, so one search runs at a time.
// The network is small: links are found by linear scans, codes through a table.
//
// The network's data must hold every link in both directions: a path is read back from the
// target and its ends are trimmed by reading links backwards.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ai/Edge.h"
#include "core/ai/OpenList.h"

class Graph {
public:
  // Registers the object aliases the shipped network is decoded with.
  Graph();

  // Appends a code with no links, unless it is there already.
  void addNode(const std::string& code);
  // Ignored unless both ends are valid and no link from `from` to `to` exists yet.
  void addEdge(const Edge& edge);
  // The first link from `from` to `to`; none for an invalid index or an empty graph.
  std::optional<Edge> getEdge(int from, int to) const;
  // The node's outgoing links; empty for an invalid index.
  const std::vector<Edge>& getEdges(int idx) const;
  // The code at the index; empty for an invalid index.
  const std::string& getNode(int idx) const;
  bool validIndex(int idx) const;
  int numNodes() const;
  // The node index of a code, -1 when it is not a node.
  int indexOf(const std::string& code) const;

  // The shortest path, source first, or empty (unknown code, unreachable, source = target).
  // A first or last change between two codes of one station is dropped.
  std::vector<std::string> getPath(const std::string& src, const std::string& tar, int mode = 0);
  // Kilometres along the path; records the part on the lines "NE", "CC", "CE" and "DT".
  double getPathDistance(const std::vector<std::string>& path);
  // The higher-fare kilometres of the path last given to getPathDistance.
  double getNELDistance() const { return _distance_nel; }
  // Riding minutes; a change at either end is free, one in between costs `adj`.
  double getPathTime(const std::vector<std::string>& path, double adj = 0) const;

  // The registered object aliases of the shipped network.
  static void registerAliases();

  // Whether a line (a code's two-letter prefix) is one of the lines with the higher fares.
  static bool isHigherFareLine(std::string_view prefix);

  std::vector<std::string> nodes;
  std::vector<std::vector<Edge>> edges;
  // Results of the last search: the link each settled node was reached by, the best costs,
  // and the best link into each reached node.
  std::vector<std::optional<Edge>> SPT;
  std::vector<double> cost2Node;
  std::vector<std::optional<Edge>> SF;

private:
  static double linkCost(const Edge& edge, int mode);
  void search(int mode);
  // The path as node indices, target first.
  std::vector<int> readBack() const;
  // Drops the first code when the link from it to the second is a change within a station.
  void trimChange(std::vector<int>& path) const;
  std::optional<Edge> linkBetween(const std::string& from, const std::string& to) const;

  // Each code's index, as addNode gave it (every search looks its two codes up).
  mutable std::unordered_map<std::string, int> index_;
  // The search's open list, kept so its storage serves every search.
  OpenList open_;
  int _source = -1;
  int _target = -1;
  double _distance_nel = 0;
};
