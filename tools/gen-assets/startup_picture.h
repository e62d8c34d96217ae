#pragma once
// The picture shown while the app starts: the app's name and a bus on the stage colour.

#include "canvas.h"
#include "codepoints.h"
#include "font_face.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

inline constexpr int kStartupWidth = 640;
inline constexpr int kStartupHeight = 960;

Expected<Canvas> drawStartupPicture(FontFace& textFont, FontFace& iconFont,
                                    const Codepoints& codepoints);

}  // namespace gen_assets
