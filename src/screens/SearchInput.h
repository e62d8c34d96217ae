#pragma once
// What the rider's typing on the search keypad means, apart from any screen: which kind of
// search a number of digits chooses, what a key does to the typed digits, and the values the
// searches bind into their statements. Pure functions of their arguments, so they can be
// driven with any input (tests, fuzzing) without an app.

#include <array>
#include <optional>
#include <string>
#include <string_view>

class SearchInput {
public:
  SearchInput() = delete;

  // At most this many digits are typed.
  static constexpr std::size_t MAX_DIGITS = 6;

  enum class Kind { kNone, kBusRoutes, kBusStops, kPostalCode };

  // By the number of characters alone: 0 none, 1 to 3 services, 4 or 5 stops, 6 postal code;
  // more than 6 is no search.
  static Kind kindOf(std::string_view digits);
  // The header title while typing: "Search", "Search Bus Routes", "Search Bus Stops",
  // "Search By Postal Code".
  static std::string_view titleOf(Kind kind);

  // What a key does to the typed digits. Keys are named "0" to "9", "delete", "ok" and "*";
  // any other name changes nothing. `refused` tells a digit that did not fit.
  struct Typed {
    std::string digits;
    bool refused = false;
  };
  static Typed press(std::string_view digits, std::string_view key);

  // The key a desktop key code stands for ("0".."9", "delete", "ok", "*"); none for any
  // other.
  static std::optional<std::string_view> keyForKeyCode(int keyCode);

  // The integer value n of the typed digits and their count k, as the service-number
  // statement binds them; none unless 1 to MAX_DIGITS characters, all digits.
  struct ServiceNumber {
    long long value = 0;
    int length = 0;
  };
  static std::optional<ServiceNumber> serviceNumber(std::string_view digits);

  // The two LIKE patterns of the stop-code statement: codes beginning with the text, and
  // exactly "N" followed by it. LIKE's wildcards and the escape character in the text are
  // escaped with '\', so the text only ever matches itself.
  static std::array<std::string, 2> stopCodePatterns(std::string_view digits);

  // Whether a text is all ASCII digits (and not empty).
  static bool allDigits(std::string_view text);
};
