#pragma once
// Small hand-made networks for the graph tests: links are added in both directions.

#include <initializer_list>
#include <string>

#include "core/ai/Graph.h"

namespace graph_test {

inline void link(Graph& graph, const std::string& a, const std::string& b, double distance,
                 double time) {
  graph.addNode(a);
  graph.addNode(b);
  graph.addEdge(Edge{graph.indexOf(a), graph.indexOf(b), distance, time});
  graph.addEdge(Edge{graph.indexOf(b), graph.indexOf(a), distance, time});
}

inline void change(Graph& graph, const std::string& a, const std::string& b) {
  link(graph, a, b, 0, 0);
}

}  // namespace graph_test
