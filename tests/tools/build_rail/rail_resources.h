#pragma once
// The rail resources the build wrote into the install directory, and the stations of the
// shipped database they belong to, for the tests of the network and of the map layout.

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/ai/Graph.h"
#include "core/ai/GraphReader.h"
#include "platform/codec/object_encoding.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/tools/import_data/database_reader.h"

namespace rail_test {

// A resource of the 2015 network's install directory, or of `installDir`.
inline platform::codec::ObjectValue decodeInstalled(const char* name,
                                                    const std::filesystem::path& installDir = {}) {
  Graph::registerAliases();
  auto decoded = platform::codec::readCompressedObject(testing_support::readBytes(
      (installDir.empty() ? testing_support::installDir() : installDir) / name));
  if (auto* error = std::get_if<platform::codec::ObjectError>(&decoded)) {
    ADD_FAILURE() << name << ": " << error->message;
    return {};
  }
  return std::get<platform::codec::ObjectValue>(std::move(decoded));
}

inline Graph shippedGraph(const std::filesystem::path& installDir = {}) {
  std::optional<Graph> graph = readGraph(decodeInstalled("mrt_graph", installDir));
  if (!graph) ADD_FAILURE() << "mrt_graph is not a graph";
  return graph ? std::move(*graph) : Graph();
}

struct XY {
  double x = 0;
  double y = 0;
};

inline std::map<std::string, XY> shippedLayout(const std::filesystem::path& installDir = {}) {
  std::map<std::string, XY> layout;
  platform::codec::ObjectValue map = decodeInstalled("mrt_map", installDir);
  const auto* entries = map.get<platform::codec::ObjectMap>();
  if (!entries) {
    ADD_FAILURE() << "mrt_map is not a map";
    return layout;
  }
  for (const auto& [key, value] : *entries) {
    const auto* x = value.member("x");
    const auto* y = value.member("y");
    if (!x || !y || !x->number() || !y->number()) {
      ADD_FAILURE() << key << " has no numeric x and y";
      continue;
    }
    layout[key] = XY{*x->number(), *y->number()};
  }
  return layout;
}

// The rows the rail station screen gives the map: STN_CODE and STN_NAME, by name; of the
// 2015 network unless another plain database is named.
inline nlohmann::json stationRows(const std::filesystem::path& database = {}) {
  nlohmann::json rows = nlohmann::json::array();
  for (const nlohmann::json& row : import_test::query(
           database.empty() ? import_test::builtDatabase() : database,
           "SELECT STN_CODE, STN_NAME FROM MRT_STATIONS WHERE STN_CODE IS NOT NULL AND "
           "STN_CODE <> '' ORDER BY STN_NAME")) {
    rows.push_back(row);
  }
  return rows;
}

}  // namespace rail_test
