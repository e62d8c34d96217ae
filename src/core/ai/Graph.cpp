/*
 * Runs shortest-path searches over the station graph and measures the paths they give. getPath
 * turns two codes into indexes, search picks the cost rule, searchBy fills visits_ from the open
 * list, and readBack follows those visits from the target to the source. The results stay in
 * visits_ and mark_, so SPT, SF and cost2Node describe the last search until the next one stamps
 * over it. getPathDistance and getPathTime do not use that state: they look up the link between
 * each two neighbouring codes again.
 */
#include "core/ai/Graph.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "core/ai/OpenList.h"
#include "platform/codec/class_aliases.h"

namespace {

constexpr double kChangeAllowance = 3;

// The view points into `code` and must not outlive it. A code of one letter gives a prefix of one,
// which getPathDistance turns away by its size test.
std::string_view prefixOf(const std::string& code) {
  return std::string_view(code).substr(0, 2);
}

}  // namespace

bool Graph::isHigherFareLine(std::string_view prefix) {
  static constexpr std::array<std::string_view, 4> kLines = {"NE", "CC", "CE", "DT"};
  return std::find(kLines.begin(), kLines.end(), prefix) != kLines.end();
}

Graph::Graph() {
  registerAliases();
}

void Graph::registerAliases() {
  for (const char* alias : {"Graph", "String", "Edge", "Vector", "Array"}) {
    platform::codec::classAliases().add(alias);
  }
}

void Graph::addNode(const std::string& code) {
  if (indexOf(code) != -1) return;
  nodes.push_back(code);
  edges.emplace_back();
  // append expects the new code to be the last of nodes, so it follows the push_back. edges has
  // grown by then too, which keeps one list of links per node.
  index_.append(nodes);
}

void Graph::addEdge(const Edge& edge) {
  if (!validIndex(edge.from) || !validIndex(edge.to)) return;
  if (getEdge(edge.from, edge.to)) return;
  edges[static_cast<std::size_t>(edge.from)].push_back(edge);
}

std::optional<Edge> Graph::getEdge(int from, int to) const {
  if (!validIndex(from) || !validIndex(to)) return std::nullopt;
  for (const Edge& edge : edges[static_cast<std::size_t>(from)]) {
    if (edge.to == to) return edge;
  }
  return std::nullopt;
}

const std::vector<Edge>& Graph::getEdges(int idx) const {
  static const std::vector<Edge> kNone;
  return validIndex(idx) ? edges[static_cast<std::size_t>(idx)] : kNone;
}

const std::string& Graph::getNode(int idx) const {
  static const std::string kNone;
  return validIndex(idx) ? nodes[static_cast<std::size_t>(idx)] : kNone;
}

// nodes and edges are public and can be filled separately, so an index is valid only where both
// have an entry.
bool Graph::validIndex(int idx) const {
  return idx >= 0 && idx < numNodes() && static_cast<std::size_t>(idx) < edges.size();
}

int Graph::numNodes() const {
  return static_cast<int>(nodes.size());
}

int Graph::indexOf(const std::string& code) const {
  // The codes were set without addNode: indexed again as they are.
  if (index_.size() != nodes.size()) index_.rebuild(nodes);
  return index_.find(code, nodes);
}

std::vector<std::string> Graph::getPath(const std::string& src, const std::string& tar, int mode) {
  _source = indexOf(src);
  _target = indexOf(tar);
  if (_source == -1) return {};
  // An unknown target of -1 matches no popped node, so the search then covers whatever the source
  // reaches; SPT and cost2Node can be read afterwards although the path returned is empty.
  search(mode);
  if (_target == -1 || !settled(static_cast<std::size_t>(_target))) return {};
  readBack();
  // route_ runs from the target to the source: a change at the arrival is dropped from its
  // front, one at the departure from its back.
  std::size_t first = 0;
  std::size_t end = route_.size();
  // For a route_ of {NE6, NS24}, a lone change, first becomes 1 and the next test finds one entry
  // left, so the path is {NS24} and not empty.
  if (end - first >= 2 && isEndChange(route_[first], route_[first + 1])) ++first;
  if (end - first >= 2 && isEndChange(route_[end - 1], route_[end - 2])) --end;
  std::vector<std::string> path;
  path.reserve(end - first);
  for (std::size_t i = end; i-- > first;) path.push_back(getNode(route_[i]));
  return path;
}

void Graph::beginSearch() {
  if (visits_.size() != nodes.size()) {
    visits_.assign(nodes.size(), Visit{});
    mark_ = 0;
  }
  if (mark_ >= UINT32_MAX - 3) {
    // Every mark was used: the visits are reset and the marks start again.
    for (Visit& visit : visits_) visit.mark = 0;
    mark_ = 0;
  }
  // Steps of two leave mark_ for reached and mark_ + 1 for settled. Whatever earlier searches
  // wrote is below mark_ and so reads as unreached.
  mark_ += 2;
}

void Graph::search(int mode) {
  beginSearch();
  switch (mode) {
    case 0:
      searchBy<Weigh::Distance>();
      break;
    case 2:
      searchBy<Weigh::TimeWithChanges>();
      break;
    default:
      searchBy<Weigh::Time>();
      break;
  }
}

template <Graph::Weigh kWeigh>
void Graph::searchBy() {
  // Links to an index that is no node, or out of the lists of links, are passed over.
  const std::size_t valid = std::min(nodes.size(), edges.size());
  const std::uint32_t reachedMark = mark_;
  const std::uint32_t settledMark = mark_ + 1;
  Visit* const visits = visits_.data();
  const auto source = static_cast<std::size_t>(_source);
  // The source starts unreached at a cost of 0: a link back to it queues it again.
  visits[source].cost = 0;

  OpenList& queue = open_;
  queue.clear();
  queue.insert(_source, 0);
  while (!queue.isEmpty()) {
    const int n = queue.pop();
    const auto at = static_cast<std::size_t>(n);
    Visit& visit = visits[at];
    // Settled by its best link; the source, popped before any link reached it, by none.
    if (visit.mark == reachedMark) visit.mark = settledMark;
    // Stopping here leaves the nodes still queued as reached but not settled, with costs that
    // might yet have dropped. SF gives their links, SPT leaves them out.
    if (n == _target) break;
    if (at >= valid) continue;
    const std::vector<Edge>& out = edges[at];
    const double base = visit.cost;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const Edge& edge = out[i];
      const auto to = static_cast<std::size_t>(edge.to);
      // A negative index turns into a huge unsigned one, so this single test covers both ends of
      // the range.
      if (to >= valid) continue;
      double cost = base;
      // Two rides of 2 and 4 minutes with a change between them cost 6 by Time and 9 by
      // TimeWithChanges.
      if constexpr (kWeigh == Weigh::Distance) {
        cost += edge.distance;  // 0 on a change
      } else if constexpr (kWeigh == Weigh::Time) {
        cost += edge.isTransfer() ? 0 : edge.time;
      } else {
        cost += edge.isTransfer() ? kChangeAllowance : edge.time;
      }
      // A settled node matches neither branch below and is not reopened, which is right as long as
      // no link has a negative cost. The strict comparison keeps the first of two equally good
      // links.
      Visit& next = visits[to];
      if (next.mark < reachedMark) {
        next = Visit{cost, reachedMark, edge.from, n, static_cast<std::int32_t>(i)};
        queue.insert(edge.to, cost);
      } else if (next.mark == reachedMark && cost < next.cost) {
        next.cost = cost;
        next.from = edge.from;
        next.list = n;
        next.link = static_cast<std::int32_t>(i);
        queue.lower(edge.to, cost);
      }
    }
  }
}

std::optional<Edge> Graph::linkInto(std::size_t node, bool onlySettled) const {
  if (!reached(node) || (onlySettled && !settled(node))) return std::nullopt;
  const Visit& visit = visits_[node];
  const auto list = static_cast<std::size_t>(visit.list);
  const auto link = static_cast<std::size_t>(visit.link);
  // The links were changed since the search.
  if (list >= edges.size() || link >= edges[list].size()) return std::nullopt;
  return edges[list][link];
}

std::vector<std::optional<Edge>> Graph::SPT() const {
  std::vector<std::optional<Edge>> links(visits_.size());
  for (std::size_t i = 0; i < links.size(); ++i) links[i] = linkInto(i, true);
  return links;
}

std::vector<double> Graph::cost2Node() const {
  std::vector<double> costs(visits_.size(), 0);
  for (std::size_t i = 0; i < costs.size(); ++i) {
    if (reached(i)) costs[i] = visits_[i].cost;
  }
  return costs;
}

std::vector<std::optional<Edge>> Graph::SF() const {
  std::vector<std::optional<Edge>> links(visits_.size());
  for (std::size_t i = 0; i < links.size(); ++i) links[i] = linkInto(i, false);
  return links;
}

void Graph::readBack() {
  route_.clear();
  route_.push_back(_target);
  int node = _target;
  // A well-formed tree reaches the source in fewer steps than there are nodes.
  const std::size_t count = visits_.size();
  for (std::size_t steps = 0; node != _source && steps < count; ++steps) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= count || !settled(at)) break;
    node = visits_[at].from;
    route_.push_back(node);
  }
}

bool Graph::isEndChange(int from, int to) const {
  // A code of two letters is a branch node; a change to or from it stays in the path.
  if (getNode(from).size() == 2 || getNode(to).size() == 2) return false;
  std::optional<Edge> link = getEdge(from, to);
  return link && link->isTransfer();
}

std::optional<Edge> Graph::linkBetween(const std::string& from, const std::string& to) const {
  return getEdge(indexOf(from), indexOf(to));
}

double Graph::getPathDistance(const std::vector<std::string>& path) {
  _distance_nel = 0;
  double total = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    std::optional<Edge> link = linkBetween(path[i - 1], path[i]);
    if (!link) continue;
    total += link->distance;
    const std::string_view prefix = prefixOf(path[i - 1]);
    // Both codes must share the prefix: NE6 to NE7 counts towards the higher fares, NE6 to NS24
    // does not.
    if (prefix.size() == 2 && prefix == prefixOf(path[i]) && isHigherFareLine(prefix)) {
      _distance_nel += link->distance;
    }
  }
  return total;
}

double Graph::getPathTime(const std::vector<std::string>& path, double adj) const {
  double total = 0;
  // Without this test an empty path would make size() - 1 wrap round to the largest size_t.
  const std::size_t hops = path.size() < 2 ? 0 : path.size() - 1;
  for (std::size_t hop = 1; hop <= hops; ++hop) {
    std::optional<Edge> link = linkBetween(path[hop - 1], path[hop]);
    if (!link) continue;
    // A path of two codes has one hop, both first and last, so a change there is free.
    const bool atEnd = hop == 1 || hop == hops;
    if (!link->isTransfer()) {
      total += link->time;
    } else if (!atEnd) {
      total += adj;
    }
  }
  return total;
}
