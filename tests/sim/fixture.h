#pragma once
// Shared by the simulator's tests: the made-up network of tests/data/sim/network.sql built
// into a fresh SQLite file, and moments in Singapore time.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sim/singapore_time.h"
#include "sim/transit_data.h"
#include "tests/support/paths.h"
#include "tests/support/sim_server.h"

namespace sim_test {

class FixtureDatabase {
public:
  FixtureDatabase() : path_(dir_.path() / "network.db") {
    if (!testing_support::buildDatabaseFromSql(
            testing_support::testDataDir() / "sim" / "network.sql", path_))
      std::abort();
  }
  const std::filesystem::path& path() const { return path_; }

  sim::TransitData load() const {
    std::string error;
    auto data = sim::TransitData::load(path_, error);
    if (!data) {
      std::fprintf(stderr, "fixture database: %s\n", error.c_str());
      std::abort();
    }
    return std::move(*data);
  }

private:
  testing_support::TempDir dir_;
  std::filesystem::path path_;
};

// A moment from ISO text; a time without a zone is Singapore time.
inline double at(const char* iso) {
  auto ms = sim::parseMoment(iso);
  if (!ms) {
    std::fprintf(stderr, "bad moment in a test: %s\n", iso);
    std::abort();
  }
  return *ms;
}

}  // namespace sim_test
