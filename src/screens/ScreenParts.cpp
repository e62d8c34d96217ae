/*
 * Builds the display objects the screens have in common and hands them back unattached, so the
 * caller adds them to its own tree. Pictures go through picture(), which fixes size and tint, and
 * turning ones through centredPicture(), which moves the pivot. No state is kept here: textures
 * come from Root::assets, tweens run on the shared juggler, and the spinner's animation id belongs
 * to the caller, who passes the same one to showSpinner() and hideSpinner().
 */
#include "screens/ScreenParts.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "display/ImageButton.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "platform/display/tween.h"
#include "screens/Screen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenTiming.h"
#include "screens/SettingsScreen.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace screen_parts {

namespace {

constexpr double kHeaderIconWidth = 28;
constexpr double kGearWidth = 16;
// Wider than the 16-point picture inside it; headerSubtitle() leaves this much free at the right.
constexpr double kGearBoxWidth = 30;
constexpr double kArrowWidth = 20;
constexpr std::uint32_t kScreenCoverColor = 0x191919;
// Left margin of the text and centre line of the arrow; the text keeps the same margin at its
// right.
constexpr double kArrivalHintX = 40;
constexpr double kSpinnerWidth = 12;
constexpr double kSpinnerInset = 8;

}  // namespace

std::shared_ptr<display::Texture> texture(std::string_view name) {
  return Root::assets ? Root::assets->getTexture(name) : nullptr;
}

std::shared_ptr<display::TextField> label(double width, double height, std::string text,
                                          double size, std::uint32_t color, display::HAlign align,
                                          display::VAlign vAlign) {
  auto field = std::make_shared<display::TextField>(width, height, std::move(text),
                                                    std::string(STYLES::FONT_NAME), size, color);
  field->setHAlign(align);
  field->setVAlign(vAlign);
  field->setWordWrap(false);
  field->setTouchable(false);
  return field;
}

std::shared_ptr<display::Image> picture(std::string_view name, double width, std::uint32_t color) {
  auto image = std::make_shared<display::Image>(texture(name));
  // The height follows from the texture: 56 by 42 asked for at width 28 becomes 28 by 21. Without
  // a texture, or with width 0, the quad keeps the size it was constructed with, and nothing is
  // divided by zero.
  if (const auto& t = image->texture(); t && t->width() > 0 && width > 0) {
    image->setQuadSize(width, width * t->height() / t->width());
  }
  image->setColor(color);
  image->setTouchable(false);
  return image;
}

std::shared_ptr<display::Image> centredPicture(std::string_view name, double width,
                                               std::uint32_t color) {
  auto image = picture(name, width, color);
  // Read from the quad, so it has to follow the sizing in picture(). From here on the position
  // names the centre, and a rotation turns the picture in place.
  image->setPivot(image->quadWidth() / 2, image->quadHeight() / 2);
  return image;
}

std::shared_ptr<display::Image> headerIcon(std::string_view name, std::uint32_t color, double x) {
  auto icon = picture(name, kHeaderIconWidth, color);
  // Truncated to a whole number: 21 points to spare give an offset of 10, not 10.5.
  icon->setPosition(x, std::trunc((STYLES::HEADER_HEIGHT - icon->quadHeight()) / 2));
  return icon;
}

// On a stage 320 wide the box is 320 - 36 - 30 = 254 wide and ends at 290, which is where
// settingsButtonX() puts the gear.
std::shared_ptr<display::TextField> headerSubtitle(double width) {
  auto subtitle =
      label(width - 36 - kGearBoxWidth, STYLES::FONTSIZE_TINY, "", STYLES::FONTSIZE_TINY,
            STYLES::kSecondaryTextColor, display::HAlign::kLeft, display::VAlign::kTop);
  subtitle->setEllipsis(true);
  // Its box ends at the bar's bottom edge.
  subtitle->setPosition(36, STYLES::HEADER_HEIGHT - STYLES::FONTSIZE_TINY);
  subtitle->setName("subtitle");
  return subtitle;
}

// The title's height over a subtitle is read from subtitle.y(), so the subtitle must keep the
// position headerSubtitle() gave it. Each setter runs only on a change, so repeating a call with
// the same text touches neither field.
void setHeaderSubtitle(display::TextField& title, display::TextField& subtitle,
                       std::string_view text) {
  if (subtitle.text() != text) subtitle.setText(std::string(text));
  // Two lines share the bar: the title a size smaller, so that neither touches an edge.
  const double titleHeight = text.empty() ? STYLES::HEADER_HEIGHT : subtitle.y();
  const double titleSize = text.empty() ? STYLES::FONTSIZE_NORMAL : STYLES::FONTSIZE_SMALL;
  if (title.boxHeight() != titleHeight) title.setBoxSize(title.boxWidth(), titleHeight);
  if (title.fontSize() != titleSize) title.setFontSize(titleSize);
}

std::shared_ptr<ImageButton> headerBarButton(double width, std::function<void()> onTap,
                                             BarButton kind) {
  auto button = std::make_shared<ImageButton>("", std::move(onTap));
  button->setWidth(width);
  button->setHeight(STYLES::HEADER_HEIGHT);
  if (kind == BarButton::kTransparent) {
    button->setAlpha(0);
  } else if (button->image()) {
    // Only the image is hidden; the button itself keeps its alpha.
    button->image()->setVisible(false);
  }
  return button;
}

std::shared_ptr<ImageButton> settingsButton(double width, std::function<void()> onTap) {
  auto button = std::make_shared<ImageButton>("ICON_GEAR", std::move(onTap));
  button->setImageWidth(kGearWidth);
  button->setWidth(kGearBoxWidth);
  button->setHeight(STYLES::HEADER_HEIGHT);
  button->setX(settingsButtonX(width));
  button->setAlpha(0.5);
  button->setName("settings");
  return button;
}

std::function<void()> openSettings(const ScreenClass& history) {
  // Captured by copy, because the tap comes after this call has returned and the caller's
  // reference may be gone by then.
  return [history] {
    Application::instance().setScreen(SettingsScreen::screenClass(),
                                      Screen::TRANSIT_SLIDE_FROM_RIGHT, {.HISTORY = history});
  };
}

double settingsButtonX(double width) {
  return width - kGearBoxWidth;
}

std::shared_ptr<display::Image> pullDownArrow() {
  return centredPicture("ICON_DOWN", kArrowWidth, STYLES::kSecondaryTextColor);
}

std::shared_ptr<display::TextField> arrivalPullDownText(double width, const std::string& message) {
  auto text = std::make_shared<display::TextField>(
      width - 2 * kArrivalHintX, 40, message, std::string(STYLES::FONT_NAME), STYLES::FONTSIZE_TINY,
      STYLES::kSecondaryTextColor);
  text->setHAlign(display::HAlign::kCenter);
  // The box is 40 high and spans y -64 to -24, so its middle is -44, the height
  // arrivalPullDownArrow() uses.
  text->setPosition(kArrivalHintX, -64);
  text->setTouchable(false);
  return text;
}

std::shared_ptr<display::Sprite> arrivalPullDownArrow() {
  auto holder = std::make_shared<display::Sprite>();
  // The arrow's pivot is its own centre and it stays at the holder's origin, so turning the holder
  // turns the arrow in place.
  holder->addChild(pullDownArrow());
  holder->setPosition(kArrivalHintX, -44);
  holder->setTouchable(false);
  return holder;
}

std::shared_ptr<display::Image> headerSpinner(double width) {
  auto spinner = centredPicture("ICON_SPIN", kSpinnerWidth, STYLES::kMainTextColor);
  // The position names the centre, hence the half height: a spinner 12 by 12 on a stage 320 wide
  // is centred at (306, 14), leaving 8 points above it and to its right.
  spinner->setPosition(headerSpinnerX(width, *spinner), kSpinnerInset + spinner->quadHeight() / 2);
  spinner->setVisible(false);
  return spinner;
}

double headerSpinnerX(double width, const display::Image& spinner) {
  return width - kSpinnerInset - spinner.quadWidth() / 2;
}

void showSpinner(display::Image* spinner, display::AnimationId& spin) {
  if (!spinner) return;
  spinner->setVisible(true);
  display::Juggler& juggler = screen_timing::juggler();
  // A spinner already turning is left alone, so repeated calls do not make it jump back. An id
  // whose tween the juggler no longer holds does not count as turning.
  if (spin != display::kNoAnimation && juggler.contains(spin)) return;
  // The tween ends at a full turn, so starting from 0 makes its last angle look like its first.
  spinner->setRotation(0);
  display::Tween tween(*spinner, screen_timing::kSpinSeconds);
  tween.animate(display::DisplayProperty::kRotation, 2 * std::numbers::pi);
  tween.setRepeat(0);
  spin = juggler.add(std::move(tween));
}

void hideSpinner(display::Image* spinner, display::AnimationId& spin) {
  // Returns before the id is touched, so the tween is removed only while there is still a spinner
  // to pass in.
  if (!spinner) return;
  spinner->setVisible(false);
  if (spin != display::kNoAnimation) screen_timing::juggler().remove(spin);
  // Forgotten, so that a second hide removes nothing and the next show starts a new tween.
  spin = display::kNoAnimation;
}

std::shared_ptr<display::Quad> cover(double width, double height) {
  auto quad = std::make_shared<display::Quad>(width, height, kScreenCoverColor);
  quad->setX(width);
  quad->setTouchable(false);
  return quad;
}

display::TextFormat rowLine(double size, std::uint32_t color, display::HAlign hAlign,
                            display::VAlign vAlign, Overflow overflow) {
  display::TextFormat format;
  format.size = size;
  format.color = color;
  format.hAlign = hAlign;
  format.vAlign = vAlign;
  format.wordWrap = false;
  // Exactly one of the two is set: kEllipsis cuts the line at full size, kShrink scales it down.
  format.ellipsis = overflow == Overflow::kEllipsis;
  format.autoScale = overflow == Overflow::kShrink;
  return format;
}

}  // namespace screen_parts
