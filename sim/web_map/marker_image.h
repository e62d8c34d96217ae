#pragma once
// The map page's marker pictures: a pin whose tip marks the position, 64 x 96 pixels (shown
// at 32 x 48 points), green for the start of a route and red for its end, on transparency.

#include <optional>
#include <string_view>

#include "platform/codec/bitmap.h"

namespace sim {

inline constexpr unsigned kStartMarkerColour = 0x1E8E3E;
inline constexpr unsigned kEndMarkerColour = 0xD93025;

platform::Bitmap drawMarker(unsigned colour);

// The picture of "MARKER_START.png" or "MARKER_END.png"; nullopt for any other name.
std::optional<platform::Bitmap> markerImage(std::string_view fileName);

}  // namespace sim
