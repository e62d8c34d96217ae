#pragma once
// The record a screen was opened with, as the row it was read from, so a test can compare it
// whole with the row it tapped.

#include <variant>

#include <nlohmann/json.hpp>

#include "screens/ScreenParams.h"

namespace testing_support {

// The DATA of params as a row; null when there is none.
inline nlohmann::json dataRow(const ScreenParams& params) {
  if (!params.DATA) return nullptr;
  return std::visit([](const auto& record) { return record.toRow(); }, *params.DATA);
}

}  // namespace testing_support
