#pragma once
// The picture shown while the app starts: the app's name and a bus on the stage colour.

#include "canvas.h"
#include "codepoints.h"
#include "font_face.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

inline constexpr int kStartupWidth = 640;
inline constexpr int kStartupHeight = 960;

// The badge behind the bus, in the picture and in the app's icon.
inline constexpr Colour kBadge = Colour::fromHex(0x8F3EAA);

// A filled rectangle with round corners, edges smoothed by 4 x 4 samples per pixel.
Coverage roundedRectangle(int width, int height, double radius);

Expected<Canvas> drawStartupPicture(FontFace& textFont, FontFace& iconFont,
                                    const Codepoints& codepoints);

}  // namespace gen_assets
