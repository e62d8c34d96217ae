// What the rider types on the search keypad or the window's keyboard: a stream of keys (one
// byte each, as a key code or a key name), then the values the searches bind from the digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/SearchInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kNames[] = {"0", "1", "2", "3",      "4",  "5", "6",
                                                "7", "8", "9", "delete", "ok", "*", "x"};
  std::string digits;
  for (std::size_t i = 0; i < size; ++i) {
    std::string_view key = kNames[data[i] % std::size(kNames)];
    if (data[i] & 0x80) {
      if (auto mapped = SearchInput::keyForKeyCode(data[i] & 0x7f)) key = *mapped;
    }
    digits = SearchInput::press(digits, key).digits;
    (void)SearchInput::titleOf(SearchInput::kindOf(digits));
  }
  // The raw bytes as typed text too: the statements' values must come out of any of it.
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  for (std::string_view text : {std::string_view(digits), raw}) {
    (void)SearchInput::serviceNumber(text);
    (void)SearchInput::stopCodePatterns(text);
    (void)SearchInput::allDigits(text);
  }
  return 0;
}
