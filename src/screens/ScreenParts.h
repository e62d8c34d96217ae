#pragma once
// The parts the screens build alike: labels, tinted pictures, the header's mark, its bar
// button and gear, the pull-down arrow, the cover, and the text formats of a row's lines.
// Each screen places them; the sizes and colours that every screen shares live here once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/juggler.h"
#include "platform/display/text_format.h"

class ImageButton;
class ScreenClass;

namespace platform::display {
class Image;
class Quad;
class Sprite;
class TextField;
class Texture;
}  // namespace platform::display

namespace screen_parts {

// A texture of the loaded assets; null before they are loaded or for an unknown name.
std::shared_ptr<platform::display::Texture> texture(std::string_view name);

// One line of text that takes no touches: no wrapping, in the app's font.
std::shared_ptr<platform::display::TextField> label(
    double width, double height, std::string text, double size, std::uint32_t color,
    platform::display::HAlign align,
    platform::display::VAlign vAlign = platform::display::VAlign::kCenter);

// A picture `width` wide in its texture's proportion (its natural size when width is 0),
// tinted, taking no touches.
std::shared_ptr<platform::display::Image> picture(std::string_view name, double width,
                                                  std::uint32_t color);
// The same, turning and placed about its centre.
std::shared_ptr<platform::display::Image> centredPicture(std::string_view name, double width,
                                                         std::uint32_t color);

// The mark at the header's left: 28 points wide, centred in the bar's height, at `x`.
std::shared_ptr<platform::display::Image> headerIcon(std::string_view name, std::uint32_t color,
                                                     double x = 2);
// The header's second line, under the title: tiny, in the secondary colour, at x 36, y 28,
// clear of the gear on a stage `width` wide; empty at first, ending in "…" when too long.
std::shared_ptr<platform::display::TextField> headerSubtitle(double width);
// Shows `text` in the subtitle; over a subtitle the title keeps to the 28 points above it in
// the small size, alone it is centred in the bar in the normal size.
void setHeaderSubtitle(platform::display::TextField& title, platform::display::TextField& subtitle,
                       std::string_view text);
// An unseen button over the whole header bar: transparent, or whole but without a picture
// (so that it counts as shown where shown objects are looked for).
enum class BarButton { kTransparent, kWithoutPicture };
std::shared_ptr<ImageButton> headerBarButton(double width, std::function<void()> onTap,
                                             BarButton kind = BarButton::kTransparent);
// The gear at the header's right end, half seen, named "settings".
std::shared_ptr<ImageButton> settingsButton(double width, std::function<void()> onTap);
// What the gear does on the list screens: the settings, with the way back to `history`.
std::function<void()> openSettings(const ScreenClass& history);
// Where the gear sits on a stage `width` wide.
double settingsButtonX(double width);

// The arrow above row 0 that turns as the list is pulled down: 20 points wide, about its
// centre, in the secondary colour.
std::shared_ptr<platform::display::Image> pullDownArrow();

// The arrival screens' pull-down hint, 40 points in from the left: the text, and the arrow in
// a holder that turns it.
std::shared_ptr<platform::display::TextField> arrivalPullDownText(double width,
                                                                  const std::string& message);
std::shared_ptr<platform::display::Sprite> arrivalPullDownArrow();
// The arrival screens' small spinner in the header's top right corner, hidden until busy.
std::shared_ptr<platform::display::Image> headerSpinner(double width);
// Where that spinner's centre sits on a stage `width` wide.
double headerSpinnerX(double width, const platform::display::Image& spinner);
// Shows that spinner turning (`spin` holds its tween), and hides it again.
void showSpinner(platform::display::Image* spinner, platform::display::AnimationId& spin);
void hideSpinner(platform::display::Image* spinner, platform::display::AnimationId& spin);

// The dark cover a screen slides under when it opens another screen over itself: the stage's
// size, waiting just off its right edge.
std::shared_ptr<platform::display::Quad> cover(double width, double height);

// How a row's line of text that is wider than its box ends.
enum class Overflow { kEllipsis, kShrink };
// The format of one line of a row: no wrapping.
platform::display::TextFormat rowLine(double size, std::uint32_t color,
                                      platform::display::HAlign hAlign,
                                      platform::display::VAlign vAlign, Overflow overflow);

// The toast of a bookmark that could not be added or removed.
inline constexpr const char* kBookmarkNotSaved =
    "Bookmark not saved - storage is full or read-only";

}  // namespace screen_parts
