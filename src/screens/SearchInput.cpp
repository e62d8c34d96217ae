/*
 * Chooses a search by text length alone, edits the digits one key at a time, and prepares them for
 * binding as a number with its length or as LIKE patterns. keyForKeyCode() gives the key names
 * that press() takes; of these only digits and "delete" change the text.
 */
#include "screens/SearchInput.h"

#include "platform/display/input_events.h"

namespace {

std::string escapeLike(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // "5%" becomes "5\%", which matches a real percent sign under ESCAPE '\'.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

bool SearchInput::allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

SearchInput::Kind SearchInput::kindOf(std::string_view digits) {
  switch (digits.size()) {
    case 0:
      return Kind::kNone;
    case 1:
    case 2:
    case 3:
      return Kind::kBusRoutes;
    case 4:
    case 5:
      return Kind::kBusStops;
    case 6:
      return Kind::kPostalCode;
    default:
      return Kind::kNone;
  }
}

std::string_view SearchInput::titleOf(Kind kind) {
  switch (kind) {
    case Kind::kBusRoutes:
      return "Search Bus Routes";
    case Kind::kBusStops:
      return "Search Bus Stops";
    case Kind::kPostalCode:
      return "Search By Postal Code";
    case Kind::kNone:
      break;
  }
  return "Search";
}

SearchInput::Typed SearchInput::press(std::string_view digits, std::string_view key) {
  Typed typed{std::string(digits), false};
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    if (typed.digits.size() < MAX_DIGITS) {
      typed.digits += key[0];
    } else {
      typed.refused = true;
    }
  } else if (key == "delete" && !typed.digits.empty()) {
    // Reached only with text left, since pop_back() on an empty string is undefined.
    typed.digits.pop_back();
  }
  return typed;
}

std::optional<std::string_view> SearchInput::keyForKeyCode(int keyCode) {
  static constexpr std::array<std::string_view, 10> kDigits{"0", "1", "2", "3", "4",
                                                            "5", "6", "7", "8", "9"};
  // The views point at static literals, so they stay valid after the return.
  if (keyCode >= '0' && keyCode <= '9') return kDigits[static_cast<std::size_t>(keyCode - '0')];
  if (keyCode == platform::display::key_code::kBackspace) return "delete";
  if (keyCode == platform::display::key_code::kEnter) return "ok";
  if (keyCode == '*') return "*";
  return std::nullopt;
}

std::optional<SearchInput::ServiceNumber> SearchInput::serviceNumber(std::string_view digits) {
  if (digits.size() > MAX_DIGITS || !allDigits(digits)) return std::nullopt;
  ServiceNumber number;
  // Leading zeros leave the value but count in the length: "012" gives 12 and 3. Six digits reach
  // at most 999999, so nothing overflows.
  for (const char c : digits) number.value = number.value * 10 + (c - '0');
  number.length = static_cast<int>(digits.size());
  return number;
}

std::array<std::string, 2> SearchInput::stopCodePatterns(std::string_view digits) {
  const std::string escaped = escapeLike(digits);
  // "123" gives "123%" and "N123".
  return {escaped + "%", "N" + escaped};
}
