// The two panes of a window wider than tall. The panes are a window onto the rider's way
// through the screens: a screen opened forward comes in on the right, beside the screen it
// was opened from, which moves to (or stays in) the left pane; Back to the screen beside
// brings that screen's own way back in on the left. Only the focused screen runs (it is the
// active screen: its timers, keys and replies); the one beside shows what it last drew and
// takes the focus at the rider's first touch, which it then handles as its own.

#include <optional>
#include <utility>

#include "Application.h"
#include "platform/display/display_object_container.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"
#include "screens/ScreenTiming.h"

namespace {

using screen_timing::kSlideSeconds;

namespace display = platform::display;

// Screens live for the whole run, so the raw pointer stays valid.
display::Tween paneTween(Screen* screen, double toX) {
  display::Tween tween(screen, kSlideSeconds, display::Transition::kEaseOut);
  tween.animate([screen] { return screen->x(); }, [screen](double x) { screen->setX(x); }, toX);
  return tween;
}

double columnX(int column) {
  return static_cast<double>(column) * Application::STAGE_WIDTH;
}

// What a screen draws beyond its width (a map's far side, rows moved sideways) stays out of
// the pane beside it, and so do its touches.
void clipToPane(Screen& screen) {
  screen.setClipRect(display::Rectangle{0, 0, static_cast<double>(Application::STAGE_WIDTH),
                                        static_cast<double>(Application::STAGE_HEIGHT)});
}

}  // namespace

Screen* Application::getPaneScreen() const {
  if (PANES != 2) return nullptr;
  for (const auto& pane : mPanes) {
    if (pane && pane != mScreen) return pane.get();
  }
  return nullptr;
}

int Application::activePane() const {
  return PANES == 2 && mScreen && mScreen == mPanes[1] ? 1 : 0;
}

Screen* Application::setScreenInPanes(const std::shared_ptr<Screen>& screen, int transition,
                                      const ScreenParams& params) {
  const std::shared_ptr<Screen> focused = mScreen;
  const std::shared_ptr<Screen> left = mPanes[0];
  const std::shared_ptr<Screen> right = mPanes[1];
  std::shared_ptr<Screen> next[2];
  const bool forward = transition == Screen::TRANSIT_SLIDE_FROM_RIGHT;
  const bool back = transition == Screen::TRANSIT_SLIDE_FROM_LEFT;
  const bool animated = forward || back;
  if (focused && forward) {
    next[0] = focused;
    next[1] = screen;
  } else if (focused && back && screen == left && focused == right) {
    // Back to the screen beside: it moves right, and the screen it goes back to comes in on
    // the left, as it was when the rider went this way.
    std::shared_ptr<Screen> before;
    if (const ScreenClass* history = screen->params.history()) {
      const auto found = mScreens.find(history->qualifiedName());
      if (found != mScreens.end()) before = found->second;
    }
    if (before && before != screen && before != focused) {
      next[0] = before;
      next[1] = screen;
    } else {
      next[0] = screen;
    }
  } else if (focused && !animated && focused == right) {
    next[0] = left;
    next[1] = screen;
  } else {
    // The first screen, or the focused pane's own way (the ring, or a screen opened in
    // place): it starts afresh.
    next[0] = screen;
  }

  if (focused) {
    focused->exit();
    focused->removeEventListener(Screen::CHANGE, this);
  }
  for (const auto& shown : {left, right}) {
    if (!shown) continue;
    shown->removeEventListener(display::event_type::kTouch, this);
    shown->removeEventListener(display::event_type::kScrollWheel, this);
    if (shown == next[0] || shown == next[1]) continue;
    // Back carries every leaving screen off to the right; forward, the left pane's leaves to
    // the left and the right pane's stays under the screen that comes in over it.
    double toX = 2.0 * STAGE_WIDTH;
    if (!back) toX = shown == left ? -STAGE_WIDTH : shown->x();
    leavePane(shown, toX, animated);
  }
  if (animated) mState = STATE_PAUSED;
  screen->params.copyFrom(params);
  screen->restart();
  clipToPane(*screen);

  for (int column = 0; column < 2; ++column) {
    const std::shared_ptr<Screen>& pane = next[column];
    if (!pane) continue;
    if (pane != screen) movePane(pane, column, back, animated);
  }
  const int column = next[1] == screen ? 1 : 0;
  mPanes[0] = next[0];
  mPanes[1] = next[1];
  mScreen = screen;
  display::Juggler& juggler = platform::Runtime::juggler();
  juggler.removeTweens(screen.get());
  const bool shownBefore = screen == left || screen == right;
  if (!shownBefore) {
    // From the stage's edge on its side: the right one's for a screen going forward.
    screen->setX(back || column == 0 ? -STAGE_WIDTH : 2.0 * STAGE_WIDTH);
    if (!animated) screen->setX(columnX(column));
    if (back) {
      mRoot->addChildAt(screen, 0);
    } else {
      mRoot->addChild(screen);
    }
  }
  screen->setVisible(true);
  if (animated) {
    display::Tween tween = paneTween(screen.get(), columnX(column));
    Screen* arriving = screen.get();
    tween.onComplete([this, arriving] {
      arriving->setVisible(true);
      resume();
    });
    juggler.add(std::move(tween));
  } else {
    screen->setX(columnX(column));
  }
  for (const auto& pane : next) {
    if (pane && pane != screen) watchPane(pane);
  }
  listenForChange(*screen);
  return screen.get();
}

void Application::movePane(const std::shared_ptr<Screen>& screen, int column, bool fromLeft,
                           bool animated) {
  display::Juggler& juggler = platform::Runtime::juggler();
  juggler.removeTweens(screen.get());
  clipToPane(*screen);
  const bool shown = screen == mPanes[0] || screen == mPanes[1];
  if (!shown) {
    screen->setX(fromLeft ? -STAGE_WIDTH : 2.0 * STAGE_WIDTH);
    if (fromLeft) {
      mRoot->addChildAt(screen, 0);
    } else {
      mRoot->addChild(screen);
    }
  }
  screen->setVisible(true);
  if (!animated) {
    screen->setX(columnX(column));
    return;
  }
  juggler.add(paneTween(screen.get(), columnX(column)));
}

void Application::leavePane(const std::shared_ptr<Screen>& screen, double toX, bool animated) {
  display::Juggler& juggler = platform::Runtime::juggler();
  juggler.removeTweens(screen.get());
  if (!animated) {
    screen->setVisible(false);
    return;
  }
  display::Tween tween = paneTween(screen.get(), toX);
  Screen* leaving = screen.get();
  tween.onComplete([this, leaving] {
    for (const auto& pane : mPanes) {
      if (pane.get() == leaving) return;
    }
    leaving->setVisible(false);
  });
  juggler.add(std::move(tween));
}

void Application::watchPane(const std::shared_ptr<Screen>& screen) {
  Screen* watched = screen.get();
  const auto take = [this, watched](display::Event& event) {
    if (watched == mScreen.get()) return;
    if (const auto* touch = dynamic_cast<const display::TouchEvent*>(&event)) {
      if (!touch->getTouch(watched, display::TouchPhase::kBegan)) return;
    }
    for (const auto& pane : mPanes) {
      if (pane.get() != watched) continue;
      const std::shared_ptr<Screen> taking = pane;
      focusPane(taking);
      // The touch that took the focus is the screen's own first touch.
      taking->dispatchEvent(event);
      event.stopPropagation();
      return;
    }
  };
  screen->addEventListener(display::event_type::kTouch, this, take);
  screen->addEventListener(display::event_type::kScrollWheel, this, take);
}

void Application::focusPane(const std::shared_ptr<Screen>& screen) {
  const std::shared_ptr<Screen> was = mScreen;
  screen->removeEventListener(display::event_type::kTouch, this);
  screen->removeEventListener(display::event_type::kScrollWheel, this);
  if (was) {
    was->exit();
    was->removeEventListener(Screen::CHANGE, this);
  }
  mScreen = screen;
  screen->restart();
  screen->setVisible(true);
  listenForChange(*screen);
  if (was) watchPane(was);
}

void Application::layOutPanes() {
  // One pane, as it was: the stage rule's resize changes nothing here.
  if (PANES == 1 && !mPanes[0] && !mPanes[1]) return;
  display::Juggler& juggler = platform::Runtime::juggler();
  for (auto& pane : mPanes) {
    if (!pane) continue;
    pane->removeEventListener(display::event_type::kTouch, this);
    pane->removeEventListener(display::event_type::kScrollWheel, this);
    if (pane != mScreen) {
      // What it last drew was drawn for the old size; the focused screen stands alone.
      juggler.removeTweens(pane.get());
      pane->setVisible(false);
    }
    pane.reset();
  }
  // One pane draws as the stage rule's screens always did, unclipped.
  for (auto& [name, registered] : mScreens) {
    if (PANES == 2) {
      clipToPane(*registered);
    } else {
      registered->setClipRect(std::nullopt);
    }
  }
  if (!mScreen) return;
  juggler.removeTweens(mScreen.get());
  mScreen->setX(0);
  mScreen->setVisible(true);
  if (PANES == 2) mPanes[0] = mScreen;
  // A slide cut short by the resize ends as its end would have.
  if (mState == STATE_PAUSED) resume();
}
