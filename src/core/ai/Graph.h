#pragma once
// The rail network as a directed graph over station codes ("NS24", "NE6", "STC", and the
// branch nodes "BP", "CG", "CE"), with shortest paths under three cost modes and the
// measures of a path: distance, the part of it on the higher-fare lines, and riding time.
//
// Cost of a link by mode: 0 its distance; 1 its time, changes free; 2 its time, 3 minutes for
// each transfer link. The search keeps its working lists here, so one search runs at a time;
// they are stamped with the search that wrote them rather than cleared for each search, and
// the path is read back as node indexes until its codes are given out. The network is small:
// links are found by linear scans, codes through a table.
//
// The network's data must hold every link in both directions: a path is read back from the
// target and its ends are trimmed by reading links backwards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ai/CodeIndex.h"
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
  // Results of the last search, one entry per node (empty before the first): the link each
  // settled node was reached by, the best costs (0 where not reached), and the best link into
  // each reached node. Links are given as the graph holds them now.
  std::vector<std::optional<Edge>> SPT() const;
  std::vector<double> cost2Node() const;
  std::vector<std::optional<Edge>> SF() const;

private:
  // A node's state in the search stamped `mark`: reached (its best link and cost set) when
  // the mark is the search's, and settled too when it is one more. Older marks read as
  // neither, with a cost of 0.
  struct Visit {
    double cost = 0;
    std::uint32_t mark = 0;
    std::int32_t from = -1;  // the best link into the node, edges[list][link], starts here
    std::int32_t list = -1;
    std::int32_t link = -1;
  };
  // Link costs by mode: 0 distance; 1 time, changes free; 2 time, changes 3 minutes.
  enum class Weigh { Distance, Time, TimeWithChanges };

  void search(int mode);
  template <Weigh kWeigh>
  void searchBy();
  // Stamps for a new search: a fresh mark, every visit reset when the marks run out or the
  // number of nodes changed.
  void beginSearch();
  bool reached(std::size_t node) const { return visits_[node].mark >= mark_; }
  bool settled(std::size_t node) const { return visits_[node].mark == mark_ + 1; }
  std::optional<Edge> linkInto(std::size_t node, bool onlySettled) const;
  // The path into route_ as node indices, target first.
  void readBack();
  // Whether the first of the two codes would be dropped: the link from it to the second is a
  // change within a station.
  bool isEndChange(int from, int to) const;
  std::optional<Edge> linkBetween(const std::string& from, const std::string& to) const;

  // Each code's index, as addNode gave it (every search looks its two codes up).
  mutable CodeIndex index_;
  // The search's state per node, stamped, and its open list, kept so their storage serves
  // every search.
  std::vector<Visit> visits_;
  std::uint32_t mark_ = 0;  // the last search's: even, 0 before the first
  OpenList open_;
  std::vector<int> route_;
  int _source = -1;
  int _target = -1;
  double _distance_nel = 0;
};
