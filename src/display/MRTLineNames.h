#pragma once
// The names riders know the rail lines by, from the two letters that begin a station code.

#include <string>
#include <string_view>

namespace mrt_lines {

// "NS" -> "North South Line"; a prefix without a name is given back as it is.
inline std::string lineName(std::string_view prefix) {
  struct Named {
    std::string_view prefix;
    std::string_view name;
  };
  static constexpr Named kNames[] = {
      {"NS", "North South Line"},
      {"EW", "East West Line"},
      {"CG", "Changi Airport Branch"},
      {"NE", "North East Line"},
      {"CC", "Circle Line"},
      {"CE", "Circle Line Extension"},
      {"DT", "Downtown Line"},
      {"TE", "Thomson-East Coast Line"},
      {"BP", "Bukit Panjang LRT"},
      {"SE", "Sengkang LRT East Loop"},
      {"SW", "Sengkang LRT West Loop"},
      {"PE", "Punggol LRT East Loop"},
      {"PW", "Punggol LRT West Loop"},
  };
  for (const Named& named : kNames) {
    if (named.prefix == prefix) return std::string(named.name);
  }
  return std::string(prefix);
}

}  // namespace mrt_lines
