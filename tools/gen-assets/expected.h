#pragma once
// A value or the readable reason there is none: how the generator's steps report failure
// without throwing.

#include <optional>
#include <string>
#include <utility>

namespace gen_assets {

struct Error {
  std::string message;
};

template <typename T>
class Expected {
public:
  Expected(T value) : value_(std::move(value)) {}
  Expected(Error error) : error_(std::move(error.message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

private:
  std::optional<T> value_;
  std::string error_;
};

// For steps that give nothing back but may fail.
using Status = Expected<bool>;
inline Status success() {
  return Status(true);
}

}  // namespace gen_assets
