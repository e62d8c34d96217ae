/*
 * Looks up and merges parameters in one map; the typed getters build on find() and let std::get_if
 * turn a value of the other kind into null.
 */
#include "screens/ScreenParams.h"

void ScreenParams::erase(std::string_view key) {
  // Erasing goes through an iterator because std::map accepts a string_view in erase() only from
  // C++23.
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
}

std::vector<std::string> ScreenParams::keys() const {
  std::vector<std::string> out;
  // The map is ordered, so the keys come out sorted.
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

const ScreenParams::Value* ScreenParams::find(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

const nlohmann::json* ScreenParams::json(std::string_view key) const {
  const Value* value = find(key);
  return value ? std::get_if<nlohmann::json>(value) : nullptr;
}

const ScreenClass* ScreenParams::screenClass(std::string_view key) const {
  const Value* value = find(key);
  return value ? std::get_if<ScreenClass>(value) : nullptr;
}

void ScreenParams::copyFrom(const ScreenParams& other) {
  for (const auto& [key, value] : other.values_) values_[key] = value;
}
