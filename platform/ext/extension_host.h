#pragma once
// The native side of the app's own extension, as the app sees it: synchronous calls by name
// with JSON arguments that return a JSON value, and asynchronous status notices (a code and
// a level text) that the host delivers on the main thread, never from inside a call.
// The desktop host lives beside this file; a phone port would add its own.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::ext {

// The outcome of a call: its value, or why it failed (an unknown call, bad arguments).
struct CallResult {
  nlohmann::json value;  // null for calls that answer nothing
  std::string error;     // empty on success

  bool ok() const { return error.empty(); }
  static CallResult success(nlohmann::json value = nullptr) { return {std::move(value), {}}; }
  static CallResult failure(std::string message) { return {nullptr, std::move(message)}; }
};

class ExtensionHost {
public:
  using StatusListener = std::function<void(const std::string& code, const std::string& level)>;

  virtual ~ExtensionHost() = default;

  // args is a JSON array of the call's arguments (empty for none).
  virtual CallResult call(std::string_view name, const nlohmann::json& args) = 0;

  // The one receiver of status notices; a new one replaces the previous, an empty one stops
  // delivery.
  virtual void setStatusListener(StatusListener listener) = 0;
};

}  // namespace platform::ext
