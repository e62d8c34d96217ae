#pragma once
// The parameters of a screen: text keys to values, where a value is a record (JSON) or a
// screen class. The keys the system uses are `DATA` (the record the screen is opened for)
// and `HISTORY` (the screen class Back returns to).
//
//   app.setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
//                 {{"DATA", stop}, {"HISTORY", NearByListScreen::screenClass()}});

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/ScreenClass.h"

class ScreenParams {
public:
  using Value = std::variant<nlohmann::json, ScreenClass>;

  ScreenParams() = default;
  ScreenParams(std::initializer_list<std::pair<const std::string, Value>> entries)
      : values_(entries) {}

  void set(const std::string& key, Value value) { values_[key] = std::move(value); }
  void erase(std::string_view key);
  bool contains(std::string_view key) const { return values_.find(key) != values_.end(); }
  bool empty() const { return values_.empty(); }
  std::size_t size() const { return values_.size(); }
  std::vector<std::string> keys() const;

  // The value under key; null when the key is absent.
  const Value* find(std::string_view key) const;
  // The record under key; null when absent or when the key holds a screen class.
  const nlohmann::json* json(std::string_view key) const;
  // The screen class under key; null when absent or when the key holds a record.
  const ScreenClass* screenClass(std::string_view key) const;

  // Copies every key of other onto these; keys other lacks keep their values.
  void copyFrom(const ScreenParams& other);

private:
  std::map<std::string, Value, std::less<>> values_;
};
