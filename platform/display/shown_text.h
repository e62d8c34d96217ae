#pragma once
// Finding what the stage shows as text: text fields and the texts drawn into batches (the
// rows of list screens). Used by whatever drives the app from outside (tests, scripted runs)
// to find a control by what it says.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/geometry.h"

namespace platform::display {

class DisplayObject;
class Stage;

struct ShownText {
  std::string text;
  Rectangle bounds;  // on the stage
  // Where its glyphs lie on the stage (a field's box may be larger), and the size its font
  // is drawn at there, in stage points (0 when not known).
  Rectangle ink;
  double size = 0;
  // Something drawn later (a header, an overlay, a hint's band) lies over the ink's centre.
  // Worked out only when asked for (shownTexts' `markCovered`).
  bool covered = false;
  // Its glyphs reach past a clip of its parents (a pane, a map's frame): not all of them are
  // drawn.
  bool clipped = false;
};

// Whether the object and all its parents are visible, not fully transparent, and on `stage`.
bool isShownOn(const DisplayObject& object, const Stage& stage);

// Every text shown, back to front; batch texts only where they overlap the stage and the
// clip rectangles of their containers.
std::vector<ShownText> shownTexts(Stage& stage, bool markCovered = false);

// The first shown text equal to `text` (front-most last, so this is the back-most: the same
// order as shownTexts), else nullopt.
std::optional<ShownText> findShownText(Stage& stage, std::string_view text);

}  // namespace platform::display
