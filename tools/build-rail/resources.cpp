/*
 * Turns the finished network and layout into the typed object trees that the caller compresses and
 * writes out.
 */
#include "tools/build-rail/resources.h"

namespace build_rail {

using platform::codec::ObjectArray;
using platform::codec::ObjectMap;
using platform::codec::ObjectValue;
using platform::codec::TypedObject;
using platform::codec::TypedVector;

ObjectValue graphObject(const RailNetwork& network) {
  TypedVector nodes{"String", {}};
  for (const std::string& code : network.nodes) nodes.items.emplace_back(code);
  // One list per node, left empty when the node has no outgoing links, so that edges[i] always
  // belongs to nodes[i]. Each link's from must therefore be a valid node index.
  std::vector<ObjectArray> perNode(network.nodes.size());
  for (const Link& link : network.links) {
    perNode[static_cast<std::size_t>(link.from)].emplace_back(TypedObject{
        "Edge",
        {{"from", link.from}, {"to", link.to}, {"distance", link.distance}, {"time", link.time}}});
  }
  TypedVector edges{"Array", {}};
  for (ObjectArray& links : perNode) edges.items.emplace_back(std::move(links));
  return TypedObject{"Graph", {{"nodes", std::move(nodes)}, {"edges", std::move(edges)}}};
}

ObjectValue mapObject(const SchematicLayout& layout) {
  ObjectMap map;
  for (const auto& [code, at] : layout.groups) {
    map.emplace(code, ObjectMap{{"x", at.x}, {"y", at.y}});
  }
  for (const auto& [code, at] : layout.labels) {
    // The trailing "_" keeps a label's entry apart from its group's: station "A" yields the keys
    // "A" and "A_".
    map.emplace(code + "_", ObjectMap{{"x", at.x}, {"y", at.y}});
  }
  return map;
}

}  // namespace build_rail
