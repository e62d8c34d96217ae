/*
 * Loads a compressed object file into a Graph for the tests, reporting a failed decode to the
 * running test and handing back an empty Graph, so callers carry on with no nodes.
 */
#pragma once
// The network graph the build shipped (the install directory's "mrt_graph"), decoded as the
// map decodes it.

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/ai/Graph.h"
#include "core/ai/GraphReader.h"
#include "platform/codec/object_encoding.h"
#include "tests/support/paths.h"

namespace rail_test {

inline Graph shippedGraph() {
  // A file that cannot be opened gives an empty byte list, not a failure at this point.
  std::ifstream in(testing_support::installDir() / "mrt_graph", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  Graph::registerAliases();
  auto decoded = platform::codec::readCompressedObject(bytes);
  if (auto* error = std::get_if<platform::codec::ObjectError>(&decoded)) {
    // A non-fatal failure, since gtest's fatal assertions cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "mrt_graph: " << error->message;
    return Graph();
  }
  std::optional<Graph> graph = readGraph(std::get<platform::codec::ObjectValue>(decoded));
  if (!graph) ADD_FAILURE() << "mrt_graph is not a graph";
  return graph ? std::move(*graph) : Graph();
}

}  // namespace rail_test
