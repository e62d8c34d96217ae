// The invariant check: its message formatting, and a broken invariant stopping the process
// with the message and the place of the check.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/device/verify.h"

namespace verify_test {
namespace {

using platform::formatMessage;

// Counts how often it is written, to show a passing check formats nothing.
struct Counted {
  int* writes;
};
std::ostream& operator<<(std::ostream& out, const Counted& counted) {
  ++*counted.writes;
  return out << "counted";
}

TEST(VerifyTest, FormatsEachPlaceholderWithTheNextValue) {
  const std::string name = "BUS_STOPS";
  const struct {
    std::string actual;
    const char* expected;
  } cases[] = {
      {formatMessage("row {} of {}", 7, 3), "row 7 of 3"},
      {formatMessage("{} in {}: {}", 2.5, name, "late"), "2.5 in BUS_STOPS: late"},
      {formatMessage("{}{}", 'a', -1), "a-1"},
      {formatMessage("no values"), "no values"},
      // Braces without values, and braces that are no placeholder, stay as written.
      {formatMessage("set {} is empty"), "set {} is empty"},
      {formatMessage("{} and {}", 1), "1 and {}"},
      {formatMessage("a {x} b { } c } {", 1), "a {x} b { } c } { 1"},
      {formatMessage("{{}}", 1), "{1}"},
      // Values beyond the placeholders follow the text.
      {formatMessage("count {}", 1, 2, 3), "count 1 2 3"},
      {formatMessage("", 4), " 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(VerifyTest, AHoldingInvariantFormatsNothing) {
  int writes = 0;
  platform::verify(true, "never {}", Counted{&writes});
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(formatMessage("{}", Counted{&writes}), "counted");
  EXPECT_EQ(writes, 1);
}

TEST(VerifyTest, ABrokenInvariantAbortsWithItsMessageAndPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int index = 7;
  EXPECT_DEATH(platform::verify(index < 3, "row {} of {}", index, 3),
               "invariant broken at .*verify_test\\.cpp:[0-9]+: row 7 of 3");
  EXPECT_DEATH(platform::verify(false, "screen class {} is not registered", "Missing"),
               "screen class Missing is not registered");
}

}  // namespace
}  // namespace verify_test
