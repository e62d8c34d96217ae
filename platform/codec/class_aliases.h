#pragma once
// The runtime's registry of class aliases: the names under which typed objects, typed
// vectors and their element types are written in the object encoding. The reader accepts a
// typed value only when its alias is registered, so a resource cannot name a type the app
// does not expect.

#include <set>
#include <string>
#include <string_view>

namespace platform::codec {

class ClassAliases {
public:
  void add(std::string_view alias) { aliases_.emplace(alias); }
  bool contains(std::string_view alias) const { return aliases_.find(alias) != aliases_.end(); }

private:
  std::set<std::string, std::less<>> aliases_;
};

// The runtime's one registry (registration lasts for the process, as on the device).
ClassAliases& classAliases();

}  // namespace platform::codec
