/*
 * Scores a text by noting which character classes occur in it, then multiplying its length in
 * bytes by log2 of their summed sizes.
 */
#include "tools/seal-config/key_strength.h"

#include <cmath>

namespace seal_config {

double estimatedStrengthBits(std::string_view text) {
  bool lower = false, upper = false, digit = false, symbol = false, other = false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z')
      lower = true;
    else if (byte >= 'A' && byte <= 'Z')
      upper = true;
    else if (byte >= '0' && byte <= '9')
      digit = true;
    else if (byte >= 0x20 && byte < 0x7F)
      symbol = true;
    else
      other = true;
  }
  const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (symbol ? 33 : 0) +
                   (other ? 128 : 0);
  // Only empty text gets here, and log2(0) has no finite value. Lower case with digits makes 36,
  // about 5.17 bits a byte.
  if (pool < 2) return 0;
  return static_cast<double>(text.size()) * std::log2(pool);
}

}  // namespace seal_config
