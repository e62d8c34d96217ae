#pragma once
// Reading the database's answers where they arrive: a JSON object per row, keyed by column
// name, read once into the screens' records. A member that is missing or of another type
// reads as empty.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace row_fields {

// A text member of a row, or empty.
inline std::string text(const nlohmann::json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A number member of a row, or none.
inline std::optional<double> number(const nlohmann::json& row, const char* key) {
  const auto found = row.find(key);
  if (found == row.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

// The rows of a statement's result; none for an error or no match.
inline nlohmann::json rowsOf(const nlohmann::json& result) {
  const auto found = result.find("result");
  if (found == result.end() || !found->is_object()) return nlohmann::json::array();
  const auto data = found->find("data");
  return data != found->end() && data->is_array() ? *data : nlohmann::json::array();
}

// A statement that failed: its answer holds no result.
inline bool failed(const nlohmann::json& result) {
  return !result.is_object() || !result.contains("result");
}

}  // namespace row_fields
