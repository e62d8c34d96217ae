/*
 * Builds a title bar and turns swipes into screen changes. restart() and exit() pair up the
 * listeners, while the swipe handlers report false when no target exists.
 */
#include "screens/PlaceholderScreen.h"

#include <memory>

#include "Application.h"
#include "STYLES.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"

namespace display = platform::display;

void PlaceholderScreen::createScreen() {
  AppScreen::createScreen();
  auto title = std::make_shared<display::TextField>(
      Application::STAGE_WIDTH - 36, STYLES::HEADER_HEIGHT, mTitle, std::string(STYLES::FONT_NAME),
      STYLES::FONTSIZE_NORMAL, STYLES::kMainTextColor);
  title->setHAlign(display::HAlign::kLeft);
  title->setVAlign(display::VAlign::kCenter);
  title->setX(36);
  title->setTouchable(false);
  mHeaderTitleText = title;
  mHeader->addChild(title);
}

void PlaceholderScreen::restart() {
  listenForTouches();
  // Keys matter only with a screen to return to. A HISTORY from an earlier visit counts too, since
  // parameters stay until overwritten.
  if (params.screenClass("HISTORY")) listenForKeys();
  setScrollX(0);
  mRedrawRequired = true;
}

void PlaceholderScreen::exit() {
  stopListeningForTouches();
  stopListeningForKeys();
}

bool PlaceholderScreen::onGestureSwipeLeft() {
  ScreenClass next = nextScreen();
  if (!next) return false;
  Application::instance().setScreen(next, Screen::TRANSIT_SLIDE_FROM_RIGHT);
  return true;
}

bool PlaceholderScreen::onGestureSwipeRight() {
  const ScreenClass* history = params.screenClass("HISTORY");
  // A usable HISTORY wins over the ring's own neighbour; one holding an empty class falls back to
  // previousScreen().
  ScreenClass previous = history && *history ? *history : previousScreen();
  if (!previous) return false;
  Application::instance().setScreen(previous, Screen::TRANSIT_SLIDE_FROM_LEFT);
  return true;
}
