// The demo's configuration script: what it seals must open with the run's key text and point
// every service at the simulator's address.
#include <gtest/gtest.h>

#include "core/ServiceConfig.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"

namespace {

// Runs the script with the build folder, the simulator's address and the output path as arguments,
// and both secrets in the environment, then reads the result back through ServiceConfig.
TEST(SealDemoConfig, PointsEveryServiceAtTheSimulator) {
  testing_support::TempDir dir;
  auto out = dir.path() / "app_data";
  const std::string keyText = "demo-run-text-5e6f7a8b";
  auto run = testing_support::runProgram(
      testing_support::sourceDir() / "scripts" / "seal-demo-config.sh",
      {testing_support::buildDir().string(), "http://127.0.0.1:8123", out.string()},
      {{"VELOMBAR_APP_DATA_TEXT", keyText}, {"VELOMBAR_DEMO_ACCOUNT_KEY", "demoKey42"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Neither secret may show up in what the script prints, even when it succeeds.
  EXPECT_EQ(run.output.find("demoKey42"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(keyText), std::string::npos) << run.output;

  auto config = ServiceConfig::openFile(out, keyText);
  ASSERT_TRUE(config.has_value());
  auto dataMall = ServiceConfig::dataMallRequest(*config);
  ASSERT_TRUE(dataMall.has_value());
  // The first service gets the bare address, while the two below have their own path added to it.
  EXPECT_EQ(dataMall->url(), "http://127.0.0.1:8123");
  EXPECT_EQ(dataMall->headers(),
            (platform::HttpHeaders{{"AccountKey", "demoKey42"}, {"accept", "application/json"}}));
  EXPECT_EQ(ServiceConfig::nowcastRequest(*config)->url(), "http://127.0.0.1:8123/nowcast");
  // The prefix ends in "center=" so that the map position can be appended directly.
  EXPECT_EQ(ServiceConfig::staticMapPrefix(*config), "http://127.0.0.1:8123/staticmap?center=");
}

TEST(SealDemoConfig, RefusesToRunWithoutAKeyTextOrWithAStrangeAddress) {
  testing_support::TempDir dir;
  auto script = testing_support::sourceDir() / "scripts" / "seal-demo-config.sh";
  auto build = testing_support::buildDir().string();
  auto out = (dir.path() / "app_data").string();
  // The address is the one that works in the test above, so the empty key text is what must cause
  // the refusal.
  EXPECT_NE(testing_support::runProgram(script, {build, "http://127.0.0.1:8123", out},
                                        {{"VELOMBAR_APP_DATA_TEXT", ""}})
                .exitCode,
            0);
  // Here a key text is given and the address is at fault: its double quote would end a JSON string
  // early if pasted into one.
  EXPECT_NE(testing_support::runProgram(script, {build, "http://x\"y", out},
                                        {{"VELOMBAR_APP_DATA_TEXT", "t"}})
                .exitCode,
            0);
  // Both runs name the same output path, so this one check covers both refusals.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
