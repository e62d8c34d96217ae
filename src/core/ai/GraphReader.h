#pragma once
// The network graph from its shipped form: a "Graph" object of the object encoding with
// `nodes` (a vector of texts) and `edges` (a vector of arrays of "Edge" objects with `from`,
// `to`, `distance`, `time`), one array per node.

#include <optional>

#include "core/ai/Graph.h"
#include "platform/codec/object_value.h"

// None when the object is not such a graph: another alias, missing fields, a node given
// twice, an array count other than the node count, a link whose ends are not node indices
// or whose figures are not finite and non-negative.
std::optional<Graph> readGraph(const platform::codec::ObjectValue& object);
