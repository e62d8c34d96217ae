#pragma once
// How hard a data text is to guess, estimated the simple way: its length times log2 of the
// number of characters of the classes it draws on (lower case 26, upper case 26, digits 10,
// other printable ASCII 33, any other byte 128). A text of one class repeated counts as
// strong as a random one of that class; the estimate is a floor for carelessness, not a
// measure of randomness.

#include <string_view>

namespace seal_config {

// Below this a data text is refused for sealing.
inline constexpr double kMinStrengthBits = 128;

double estimatedStrengthBits(std::string_view text);

}  // namespace seal_config
