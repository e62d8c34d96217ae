#pragma once
// The rows of a database callback result, as the API's readers take them.

#include <nlohmann/json.hpp>

namespace result_rows {

// The rows of a statement's result; none for an error or when no row matched.
inline const nlohmann::json* resultRows(const nlohmann::json& result) {
  auto outcome = result.find("result");
  if (outcome == result.end() || !outcome->is_object()) return nullptr;
  auto data = outcome->find("data");
  return data != outcome->end() && data->is_array() ? &*data : nullptr;
}

}  // namespace result_rows
