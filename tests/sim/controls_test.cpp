#include "sim/controls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

sim::LoggedRequest asked(const std::string& path) {
  sim::LoggedRequest request;
  request.method = "GET";
  request.path = path;
  request.status = 200;
  return request;
}

// A run that asks for ever new tiles keeps the counts of the paths it asked for last.
TEST(RequestLog, CountsAreKeptForTheMostRecentPathsOnly) {
  sim::RequestLog log(5, 3);
  for (const char* path : {"/a", "/b", "/a", "/c"}) log.record(asked(path));
  EXPECT_EQ(log.count("/a"), 2u);
  log.record(asked("/d"));  // /b is the path asked for longest ago
  EXPECT_EQ(log.count("/b"), 0u);
  EXPECT_EQ(log.count("/a"), 2u);
  log.record(asked("/a"));
  log.record(asked("/e"));  // now /c
  EXPECT_EQ(log.count("/c"), 0u);
  EXPECT_EQ(log.count("/a"), 3u);
  EXPECT_EQ(log.count("/d"), 1u);
  EXPECT_EQ(log.count("/e"), 1u);

  for (int i = 0; i < 10000; ++i) log.record(asked("/tile/" + std::to_string(i)));
  const nlohmann::json summary = log.summary(std::nullopt);
  EXPECT_EQ(summary["counts"].size(), 3u);
  EXPECT_EQ(summary["counts"]["/tile/9999"], 1);
  EXPECT_EQ(summary["total"], 10007);
  EXPECT_EQ(summary["recent"].size(), 5u);
}

}  // namespace
