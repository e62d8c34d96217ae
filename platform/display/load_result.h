#pragma once
// The outcome of building a display resource from a file or a descriptor: the object, or a
// readable message saying why there is none.

#include <string>
#include <utility>

namespace platform::display {

template <typename T>
struct LoadResult {
  T value{};
  std::string error;  // empty on success

  static LoadResult success(T v) { return {std::move(v), {}}; }
  static LoadResult failure(std::string message) { return {T{}, std::move(message)}; }
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace platform::display
