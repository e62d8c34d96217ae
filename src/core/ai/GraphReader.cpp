/*
 * Builds a Graph from a decoded object, checking everything before it is used and giving up at the
 * first bad part. Nodes are added first, since links name them by position and may point to later
 * ones. The field helpers check single numbers; readGraph() checks the structure and passes
 * accepted links to addEdge().
 */
#include "core/ai/GraphReader.h"

#include <cmath>

namespace codec = platform::codec;

namespace {

std::optional<double> numberField(const codec::ObjectValue& object, std::string_view name) {
  const codec::ObjectValue* field = object.member(name);
  // NaN has to be stopped here: it compares false with everything, so the range tests in the
  // callers would let it through.
  if (!field || !field->number() || !std::isfinite(*field->number())) return std::nullopt;
  return *field->number();
}

std::optional<int> indexField(const codec::ObjectValue& object, std::string_view name, int count) {
  std::optional<double> value = numberField(object, name);
  // The range is tested before the cast, which is undefined for a double that does not fit an int.
  // With count 3, 2.0 gives 2, while 3 and 1.5 give none.
  if (!value || *value < 0 || *value >= count || std::floor(*value) != *value) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

}  // namespace

std::optional<Graph> readGraph(const codec::ObjectValue& object) {
  const auto* root = object.get<codec::TypedObject>();
  if (!root || root->alias != "Graph") return std::nullopt;
  const codec::ObjectValue* nodesField = object.member("nodes");
  const codec::ObjectValue* edgesField = object.member("edges");
  const auto* nodes = nodesField ? nodesField->get<codec::TypedVector>() : nullptr;
  const auto* edges = edgesField ? edgesField->get<codec::TypedVector>() : nullptr;
  if (!nodes || !edges || nodes->items.size() != edges->items.size()) return std::nullopt;

  Graph graph;
  for (const codec::ObjectValue& node : nodes->items) {
    // addNode() would skip a repeat silently and shift later indices: with "A", "A", "B", links
    // meant for index 2 would miss "B".
    if (!node.text() || graph.indexOf(*node.text()) != -1) return std::nullopt;
    graph.addNode(*node.text());
  }
  const int count = graph.numNodes();
  for (const codec::ObjectValue& list : edges->items) {
    const auto* links = list.get<codec::ObjectArray>();
    if (!links) return std::nullopt;
    for (const codec::ObjectValue& link : *links) {
      const auto* typed = link.get<codec::TypedObject>();
      if (!typed || typed->alias != "Edge") return std::nullopt;
      std::optional<int> from = indexField(link, "from", count);
      std::optional<int> to = indexField(link, "to", count);
      std::optional<double> distance = numberField(link, "distance");
      std::optional<double> time = numberField(link, "time");
      if (!from || !to || !distance || !time || *distance < 0 || *time < 0) return std::nullopt;
      // Filed under the link's own from. A repeated pair of ends is no error: addEdge() keeps the
      // first.
      graph.addEdge(Edge{*from, *to, *distance, *time});
    }
  }
  return graph;
}
