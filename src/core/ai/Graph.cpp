#include "core/ai/Graph.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/ai/OpenList.h"
#include "platform/codec/class_aliases.h"

namespace {

constexpr double kChangeAllowance = 3;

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
  index_.emplace(code, static_cast<int>(nodes.size()) - 1);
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

bool Graph::validIndex(int idx) const {
  return idx >= 0 && idx < numNodes() && static_cast<std::size_t>(idx) < edges.size();
}

int Graph::numNodes() const {
  return static_cast<int>(nodes.size());
}

int Graph::indexOf(const std::string& code) const {
  if (index_.size() != nodes.size()) {
    // The codes were set without addNode: indexed again as they are.
    index_.clear();
    for (std::size_t i = nodes.size(); i-- > 0;) index_[nodes[i]] = static_cast<int>(i);
  }
  const auto it = index_.find(code);
  if (it == index_.end()) return -1;
  const auto at = static_cast<std::size_t>(it->second);
  if (at < nodes.size() && nodes[at] == code) return it->second;
  // A code changed in place: the first of that code, as a scan finds it.
  const auto found = std::find(nodes.begin(), nodes.end(), code);
  return found == nodes.end() ? -1 : static_cast<int>(found - nodes.begin());
}

double Graph::linkCost(const Edge& edge, int mode) {
  if (edge.isTransfer()) return mode == 2 ? kChangeAllowance : 0;
  return mode == 0 ? edge.distance : edge.time;
}

std::vector<std::string> Graph::getPath(const std::string& src, const std::string& tar, int mode) {
  _source = indexOf(src);
  _target = indexOf(tar);
  if (_source == -1) return {};
  search(mode);
  if (_target == -1 || !SPT[static_cast<std::size_t>(_target)]) return {};
  std::vector<int> order = readBack();
  trimChange(order);
  std::reverse(order.begin(), order.end());
  trimChange(order);
  std::vector<std::string> path;
  path.reserve(order.size());
  for (const int node : order) path.push_back(getNode(node));
  return path;
}

void Graph::search(int mode) {
  const auto count = nodes.size();
  SPT.assign(count, std::nullopt);
  cost2Node.assign(count, 0);
  SF.assign(count, std::nullopt);

  OpenList& queue = open_;
  queue.clear();
  queue.insert(_source, 0);
  while (!queue.isEmpty()) {
    const int n = queue.pop();
    const auto settled = static_cast<std::size_t>(n);
    SPT[settled] = SF[settled];
    if (n == _target) break;
    for (const Edge& edge : getEdges(n)) {
      if (!validIndex(edge.to)) continue;
      const auto to = static_cast<std::size_t>(edge.to);
      const double cost = cost2Node[settled] + linkCost(edge, mode);
      if (!SF[to]) {
        cost2Node[to] = cost;
        queue.insert(edge.to, cost);
        SF[to] = edge;
      } else if (cost < cost2Node[to] && !SPT[to]) {
        cost2Node[to] = cost;
        queue.lower(edge.to, cost);
        SF[to] = edge;
      }
    }
  }
}

std::vector<int> Graph::readBack() const {
  std::vector<int> path{_target};
  int node = _target;
  // A well-formed tree reaches the source in fewer steps than there are nodes.
  for (int steps = 0; node != _source && steps < numNodes(); ++steps) {
    const std::optional<Edge>& link = SPT[static_cast<std::size_t>(node)];
    if (!link) break;
    node = link->from;
    path.push_back(node);
  }
  return path;
}

void Graph::trimChange(std::vector<int>& path) const {
  if (path.size() < 2 || getNode(path[0]).size() == 2 || getNode(path[1]).size() == 2) return;
  std::optional<Edge> link = getEdge(path[0], path[1]);
  if (link && link->isTransfer()) path.erase(path.begin());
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
    if (prefix.size() == 2 && prefix == prefixOf(path[i]) && isHigherFareLine(prefix)) {
      _distance_nel += link->distance;
    }
  }
  return total;
}

double Graph::getPathTime(const std::vector<std::string>& path, double adj) const {
  double total = 0;
  const std::size_t hops = path.size() < 2 ? 0 : path.size() - 1;
  for (std::size_t hop = 1; hop <= hops; ++hop) {
    std::optional<Edge> link = linkBetween(path[hop - 1], path[hop]);
    if (!link) continue;
    const bool atEnd = hop == 1 || hop == hops;
    if (!link->isTransfer()) {
      total += link->time;
    } else if (!atEnd) {
      total += adj;
    }
  }
  return total;
}
