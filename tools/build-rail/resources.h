#pragma once
// The two embedded resources in the runtime's object encoding, each a zlib stream:
// "mrt_graph" (a "Graph" object: `nodes`, a vector of texts, and `edges`, a vector of
// arrays of "Edge" objects, one array per node) and "mrt_map" (a map from each full station
// code to its group's {x, y}, and from the full code followed by "_" to its label's {x, y}).

#include <cstdint>
#include <vector>

#include "platform/codec/object_value.h"
#include "tools/build-rail/rail_network.h"
#include "tools/build-rail/schematic_layout.h"

namespace build_rail {

platform::codec::ObjectValue graphObject(const RailNetwork& network);
platform::codec::ObjectValue mapObject(const SchematicLayout& layout);

}  // namespace build_rail
