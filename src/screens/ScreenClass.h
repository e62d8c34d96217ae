#pragma once
// A screen class as a value: its fully qualified name and a factory that makes its one
// instance. The application keys its screen registry by the name, and the parameter
// `HISTORY` holds one of these so that Back can return to that screen.
//
// A screen builds its display tree in createScreen(), which must run on the finished object
// (a base constructor cannot reach the overrides): create() constructs and then calls it.

#include <functional>
#include <memory>
#include <string>
#include <utility>

class Screen;

class ScreenClass {
public:
  using Factory = std::function<std::shared_ptr<Screen>()>;

  // No class.
  ScreenClass() = default;
  ScreenClass(std::string qualifiedName, Factory factory)
      : qualifiedName_(std::move(qualifiedName)), factory_(std::move(factory)) {}

  // The class of screen type T, named qualifiedName ("screens::NearByListScreen").
  template <typename T>
  static ScreenClass of(std::string qualifiedName) {
    return ScreenClass(std::move(qualifiedName), [] { return std::make_shared<T>(); });
  }

  const std::string& qualifiedName() const { return qualifiedName_; }
  bool empty() const { return qualifiedName_.empty() || !factory_; }
  explicit operator bool() const { return !empty(); }

  // A new, fully built instance; null for no class. A factory that makes nothing is a bug
  // (verified).
  std::shared_ptr<Screen> create() const;

  friend bool operator==(const ScreenClass& a, const ScreenClass& b) {
    return a.qualifiedName_ == b.qualifiedName_;
  }

private:
  std::string qualifiedName_;
  Factory factory_;
};
