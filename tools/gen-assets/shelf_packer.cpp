#include "shelf_packer.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace gen_assets {

namespace {

// Fills shelves of the given page width; the page height used, or -1 when an item is wider
// than the page.
int fillShelves(std::span<const Size> items, const std::vector<std::size_t>& order, int gap,
                int pageWidth, std::vector<Placement>& placements) {
  int x = gap, y = gap, shelfHeight = 0;
  for (std::size_t index : order) {
    const Size& item = items[index];
    if (item.width + 2 * gap > pageWidth) return -1;
    if (x + item.width + gap > pageWidth) {
      x = gap;
      y += shelfHeight + gap;
      shelfHeight = 0;
    }
    placements[index] = Placement{x, y};
    x += item.width + gap;
    shelfHeight = std::max(shelfHeight, item.height);
  }
  return y + shelfHeight + gap;
}

}  // namespace

Expected<Packing> packShelves(std::span<const Size> items, int gap, int maxSide) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Tallest first makes tight shelves; ties keep the given order so the layout is stable.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].height > items[b].height; });
  std::optional<Packing> best;
  for (int width = 16; width <= maxSide; width *= 2) {
    Packing packing;
    packing.placements.resize(items.size());
    const int used = fillShelves(items, order, gap, width, packing.placements);
    if (used < 0 || used > maxSide) continue;
    packing.width = width;
    packing.height = used;
    // The longest side decides (it is what texture size limits bind), then the area.
    const auto rank = [](const Packing& p) {
      return std::pair(std::max(p.width, p.height), static_cast<long long>(p.width) * p.height);
    };
    if (!best || rank(packing) < rank(*best)) {
      best = std::move(packing);
    }
  }
  if (best) return std::move(*best);
  return Error{"the items do not fit on a page of " + std::to_string(maxSide) + " pixels"};
}

}  // namespace gen_assets
