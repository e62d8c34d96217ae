#pragma once
// Places rectangles on one page in rows ("shelves"), tallest first, with a gap between them
// and around the page edge so that filtering never mixes neighbours.

#include <span>
#include <vector>

#include "tools/gen-assets/step_result.h"

namespace gen_assets {

struct Size {
  int width = 0;
  int height = 0;
};

struct Placement {
  int x = 0;
  int y = 0;
};

struct Packing {
  int width = 0;                      // a power of two
  int height = 0;                     // as much as the shelves need
  std::vector<Placement> placements;  // in the order of the items given
};

// The page with the shortest longest side (then the least area) that holds every item,
// trying power-of-two widths; an error when no page of at most `maxSide` pixels a side does.
Expected<Packing> packShelves(std::span<const Size> items, int gap, int maxSide = 4096);

}  // namespace gen_assets
