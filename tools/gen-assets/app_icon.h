#pragma once
// The app's icon: the start-up picture's badge with its bus, on a clear background, drawn at
// each size the desktop's icon theme asks for.

#include "canvas.h"
#include "codepoints.h"
#include "font_face.h"
#include "tools/gen-assets/step_result.h"

namespace gen_assets {

// The sizes written into icons/hicolor/SIZExSIZE/apps/, the largest also for the window.
inline constexpr int kAppIconSizes[] = {48, 64, 128, 256};

Expected<Canvas> drawAppIcon(FontFace& iconFont, const Codepoints& codepoints, int size);

}  // namespace gen_assets
