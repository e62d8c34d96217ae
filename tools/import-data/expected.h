#pragma once
// Errors of the importer are values: every step returns either its result or a message that
// names the file and record at fault, and main() prints it and stops.

#include <string>
#include <utility>
#include <variant>

namespace import_data {

struct ImportError {
  std::string message;
};

template <class T>
class Expected {
public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(ImportError error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const ImportError& error() const { return std::get<ImportError>(state_); }

private:
  std::variant<T, ImportError> state_;
};

}  // namespace import_data
