// What typed digits choose and what a key does to them, apart from any screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "platform/display/input_events.h"
#include "screens/SearchInput.h"

namespace {

using Kind = SearchInput::Kind;

TEST(SearchInput, TheNumberOfDigitsAloneChoosesTheSearchAndTheTitle) {
  struct Case {
    std::string digits;
    Kind kind;
    std::string title;
  };
  // One to three digits choose routes, four or five stops, six a postal code. "00" and "999" show
  // that neither leading zeros nor the value matter, and seven digits fall back to no search at
  // all.
  const Case cases[] = {
      {"", Kind::kNone, "Search"},
      {"7", Kind::kBusRoutes, "Search Bus Routes"},
      {"00", Kind::kBusRoutes, "Search Bus Routes"},
      {"999", Kind::kBusRoutes, "Search Bus Routes"},
      {"0105", Kind::kBusStops, "Search Bus Stops"},
      {"01059", Kind::kBusStops, "Search Bus Stops"},
      {"018936", Kind::kPostalCode, "Search By Postal Code"},
      {"0189361", Kind::kNone, "Search"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchInput::kindOf(c.digits), c.kind) << c.digits;
    EXPECT_EQ(SearchInput::titleOf(SearchInput::kindOf(c.digits)), c.title) << c.digits;
  }
}

TEST(SearchInput, KeysAppendUpToSixDigitsAndDeleteTakesTheLast) {
  struct Case {
    std::string before, key, after;
    bool refused;
  };
  // Only a digit pressed when six are already there is refused. Other keys, "77" (two characters,
  // so no key) and a delete on empty text change nothing and are not refused.
  const Case cases[] = {
      {"", "7", "7", false},           {"12345", "6", "123456", false},
      {"123456", "7", "123456", true}, {"12", "delete", "1", false},
      {"", "delete", "", false},       {"12", "ok", "12", false},
      {"12", "*", "12", false},        {"12", "'", "12", false},
      {"12", "%", "12", false},        {"12", "77", "12", false},
      {"12", "", "12", false},
  };
  for (const Case& c : cases) {
    const SearchInput::Typed typed = SearchInput::press(c.before, c.key);
    EXPECT_EQ(typed.digits, c.after) << c.before << " + " << c.key;
    EXPECT_EQ(typed.refused, c.refused) << c.before << " + " << c.key;
  }
}

TEST(SearchInput, ServiceNumbersAreTheIntegerAndTheCountOfTheDigits) {
  EXPECT_EQ(SearchInput::serviceNumber("07")->value, 7);
  // The count keeps "07" apart from "7", which have the same value.
  EXPECT_EQ(SearchInput::serviceNumber("07")->length, 2);
  EXPECT_EQ(SearchInput::serviceNumber("00")->value, 0);
  EXPECT_EQ(SearchInput::serviceNumber("190")->value, 190);
  for (const char* bad : {"", "7a", "1'", "1 OR 1=1", "-1", "1234567", "%"}) {
    EXPECT_FALSE(SearchInput::serviceNumber(bad).has_value()) << bad;
  }
}

TEST(SearchInput, StopCodePatternsMatchOnlyTheTextItself) {
  EXPECT_EQ(SearchInput::stopCodePatterns("0105")[0], "0105%");
  EXPECT_EQ(SearchInput::stopCodePatterns("0105")[1], "N0105");
  EXPECT_EQ(SearchInput::stopCodePatterns("0%_\\")[0], "0\\%\\_\\\\%");
  EXPECT_EQ(SearchInput::stopCodePatterns("0%_\\")[1], "N0\\%\\_\\\\");
}

TEST(SearchInput, TheWindowsKeysThatWorkTheKeypad) {
  namespace k = platform::display::key_code;
  EXPECT_EQ(SearchInput::keyForKeyCode('0'), "0");
  EXPECT_EQ(SearchInput::keyForKeyCode('9'), "9");
  EXPECT_EQ(SearchInput::keyForKeyCode(k::kBackspace), "delete");
  EXPECT_EQ(SearchInput::keyForKeyCode(k::kEnter), "ok");
  EXPECT_EQ(SearchInput::keyForKeyCode('*'), "*");
  // kDelete is not a keypad key here, unlike kBackspace above.
  for (int other : {int('a'), int('\''), int('%'), int('_'), k::kBack, k::kDelete, k::kSpace, -1}) {
    EXPECT_FALSE(SearchInput::keyForKeyCode(other).has_value()) << other;
  }
}

}  // namespace

namespace {

// Any keys in any order, as a fuzzer would press them: the digits stay digits, never more
// than six, and what they choose always has a title.
TEST(SearchInput, AnyKeysKeepAtMostSixDigits) {
  // The fixed seed gives the same key sequence on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The higher bits are used because the low bits of such a generator repeat after a short
    // cycle.
    return (seed >> 16) & 0x7FFF;
  };
  const std::string keys[] = {"0", "1", "5", "9", "delete", "ok", "*", "'", "%", "", "10", "x"};
  std::string digits;
  for (int i = 0; i < 5000; ++i) {
    // The result is fed back in, so each key acts on what all the keys before it left.
    digits = SearchInput::press(digits, keys[next() % std::size(keys)]).digits;
    ASSERT_LE(digits.size(), SearchInput::MAX_DIGITS);
    ASSERT_TRUE(digits.empty() || SearchInput::allDigits(digits)) << digits;
    EXPECT_FALSE(SearchInput::titleOf(SearchInput::kindOf(digits)).empty());
    // One to three digits must always parse, or a route search would start without a number.
    if (SearchInput::kindOf(digits) == SearchInput::Kind::kBusRoutes) {
      ASSERT_TRUE(SearchInput::serviceNumber(digits).has_value()) << digits;
    }
  }
}

}  // namespace
