#pragma once
// A value or the readable reason there is none: how a step that may fail (reading a file,
// parsing an input, building an artwork or a database) reports it without throwing. The
// caller tests it, then takes the value or passes the message on:
//
//   platform::Expected<std::string> text = platform::readFileText(path, kMaxBytes);
//   if (!text) return platform::Error{"settings: " + text.error()};

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct Error {
  std::string message;
};

template <typename T>
class Expected {
public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Empty when there is a value.
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(state_).message;
  }

private:
  std::variant<T, Error> state_;
};

}  // namespace platform
