#pragma once
// The values of the object encoding (object_encoding.h): none, booleans, numbers, texts,
// arrays, typed vectors (an element alias and items), maps keyed by text, and typed objects
// (a class alias and named fields).

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::codec {

struct ObjectValue;

using ObjectArray = std::vector<ObjectValue>;
using ObjectMap = std::map<std::string, ObjectValue, std::less<>>;

struct TypedVector {
  std::string elementAlias;
  ObjectArray items;
};

struct TypedObject {
  std::string alias;
  ObjectMap fields;
};

// Declared ahead of ObjectValue, whose defaulted comparison compares them inside its variant.
inline bool operator==(const TypedVector& a, const TypedVector& b);
inline bool operator==(const TypedObject& a, const TypedObject& b);

struct ObjectValue {
  std::variant<std::monostate, bool, double, std::string, ObjectArray, TypedVector, ObjectMap,
               TypedObject>
      value;

  ObjectValue() = default;
  ObjectValue(bool b) : value(b) {}
  ObjectValue(double d) : value(d) {}
  ObjectValue(int i) : value(static_cast<double>(i)) {}
  ObjectValue(std::string s) : value(std::move(s)) {}
  ObjectValue(const char* s) : value(std::string(s)) {}
  ObjectValue(ObjectArray a) : value(std::move(a)) {}
  ObjectValue(TypedVector v) : value(std::move(v)) {}
  ObjectValue(ObjectMap m) : value(std::move(m)) {}
  ObjectValue(TypedObject o) : value(std::move(o)) {}

  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  // A field of a typed object or an entry of a map; null when absent or not a container.
  const ObjectValue* member(std::string_view key) const;
  // The number held, or nullopt.
  const double* number() const { return get<double>(); }
  const std::string* text() const { return get<std::string>(); }

  bool operator==(const ObjectValue& other) const = default;
};

inline bool operator==(const TypedVector& a, const TypedVector& b) {
  return a.elementAlias == b.elementAlias && a.items == b.items;
}
inline bool operator==(const TypedObject& a, const TypedObject& b) {
  return a.alias == b.alias && a.fields == b.fields;
}

inline const ObjectValue* ObjectValue::member(std::string_view key) const {
  const ObjectMap* map = get<ObjectMap>();
  if (const TypedObject* object = get<TypedObject>()) map = &object->fields;
  if (!map) return nullptr;
  auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

}  // namespace platform::codec
