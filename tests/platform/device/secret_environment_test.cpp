/*
 * Checks that a secret passed in an environment variable can be taken out without staying readable
 * in /proc. The second test starts this same binary again, filtered to the first test, because
 * /proc/self/environ shows the block a process was started with and not variables it sets later.
 * The child does the checks, and the parent judges its exit code and output.
 */
#include "platform/device/secret_environment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_process.h"

namespace {

constexpr const char* kSecret = "s3cret-data-text-7a1f09c2e4";
constexpr const char* kOther = "another-secret-5b8d3e6f";

// Read as a stream: the file reports a size of 0.
std::string environBlock() {
  std::ifstream in("/proc/self/environ", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs only in a child of the test below, started with both secrets in its environment.
TEST(SecretEnvironmentChild, TakesTheSecretAndLeavesNoTrace) {
  if (std::getenv("VELOMBAR_TEST_SECRET_CHILD") == nullptr) GTEST_SKIP() << "started by the test";
  ASSERT_NE(environBlock().find(kSecret), std::string::npos) << "started with it";
  EXPECT_EQ(platform::takeSecretVariable("VELOMBAR_TEST_SECRET"), std::string(kSecret));
  EXPECT_EQ(std::getenv("VELOMBAR_TEST_SECRET"), nullptr);
  EXPECT_EQ(environBlock().find(kSecret), std::string::npos);
  // What unsetting alone leaves: the bytes are still there for any reader of /proc.
  ::unsetenv("VELOMBAR_TEST_OTHER");
  // The contrast gives the check above its meaning: unsetting drops the variable but not its
  // bytes, so takeSecretVariable must have overwritten them.
  EXPECT_NE(environBlock().find(kOther), std::string::npos);
  EXPECT_EQ(platform::takeSecretVariable("VELOMBAR_TEST_NOT_SET"), std::nullopt);

  platform::forbidCoreDumps();
  rlimit core{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
  EXPECT_EQ(core.rlim_cur, 0u);
}

TEST(SecretEnvironment, ASecretTakenIsGoneFromProcEnviron) {
  char self[4096];
  // readlink writes no terminator, so one byte is kept free for the zero added below.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  ::setenv("VELOMBAR_TEST_SECRET_CHILD", "1", 1);
  ::setenv("VELOMBAR_TEST_SECRET", kSecret, 1);
  ::setenv("VELOMBAR_TEST_OTHER", kOther, 1);
  // The variables are set before the child starts, so that it inherits them, and removed from this
  // process afterwards.
  testing_support::ChildProcess child(self, {"--gtest_filter=SecretEnvironmentChild.*"},
                                      testing_support::ChildProcess::Errors::kOnThePipe);
  ::unsetenv("VELOMBAR_TEST_SECRET_CHILD");
  ::unsetenv("VELOMBAR_TEST_SECRET");
  ::unsetenv("VELOMBAR_TEST_OTHER");
  const std::string output = child.readAll();
  EXPECT_EQ(child.wait(), 0) << output;
  // A skipped test also exits with 0, so the output has to show that one really passed.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
