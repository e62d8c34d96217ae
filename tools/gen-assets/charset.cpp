#include "charset.h"

namespace gen_assets {

std::u32string fontCharacters() {
  std::u32string chars;
  for (char32_t c = 0x20; c <= 0x7E; ++c) chars += c;
  for (char32_t c = 0xA0; c <= 0xFF; ++c) chars += c;
  // Letters of the Windows Latin page that are outside Latin-1.
  chars += U"ŒœŠšŸŽžƒ";
  chars += U"‐‑‒–—―‘’‚“”„†‡•…‰′″‹›€™";
  chars += U"←↑→↓↔−≈≠≤≥";
  return chars;
}

}  // namespace gen_assets
