#pragma once
// The short names the screens give the sizes and colours of STYLES that they all draw with, in
// one place so that a screen reads as before and every screen means the same by them.

#include <cstdint>

#include "STYLES.h"

namespace screen_styles {

inline constexpr double kHeaderHeight = STYLES::HEADER_HEIGHT;
// A list row; the lists of items (stops, bookmarks, trips) call it an item.
inline constexpr double kRowHeight = STYLES::ITEM_SIZE;
inline constexpr double kItemSize = STYLES::ITEM_SIZE;
inline constexpr double kNormal = STYLES::FONTSIZE_NORMAL;
inline constexpr double kTiny = STYLES::FONTSIZE_TINY;
inline constexpr std::uint32_t kWhite = STYLES::kMainTextColor;
inline constexpr std::uint32_t kSubtitleColor = STYLES::kSecondaryTextColor;
// The small service-number boxes of a stop row.
inline constexpr double kServiceBoxWidth = 30;

}  // namespace screen_styles
