#pragma once
// Records as the rows they were read from, so a test can compare them whole with rows it
// read itself or tapped.

#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/ScreenParams.h"

namespace testing_support {

// The DATA of params as a row; null when there is none.
inline nlohmann::json dataRow(const ScreenParams& params) {
  if (!params.DATA) return nullptr;
  return std::visit([](const auto& record) { return record.toRow(); }, *params.DATA);
}

// Records as a JSON array of their rows.
template <typename Record>
nlohmann::json rowsOf(const std::vector<Record>& records) {
  nlohmann::json rows = nlohmann::json::array();
  for (const Record& record : records) rows.push_back(record.toRow());
  return rows;
}

}  // namespace testing_support
