#pragma once
// The real app booted headless by the app driver, on a 320 x 480 pixel screen (a stage of
// 320 x 480 points at scale 1, so rows are drawn into 440 points), with the demonstration
// list screen shown in place of the first screen. Adds the few inputs the list tests need
// beside the driver's gestures: single touch reports a frame each, sliding a finger that is
// already down, and the mouse wheel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "platform/device/clock.h"
#include "platform/display/input_events.h"
#include "platform/display/stage.h"
#include "platform/display/touch.h"
#include "platform/host/frame_loop.h"
#include "tests/src/screens/demo_list_screen.h"
#include "tests/support/app_driver.h"

namespace list_test {

namespace display = platform::display;
using display::Point;
using display::TouchPhase;

class DemoApp : public testing_support::AppDriver {
public:
  explicit DemoApp(int width = 320, int height = 480) : AppDriver(options(width, height)) {
    EXPECT_TRUE(startUp()) << "the app did not start";
  }

  // The demonstration screen, made active without a transition, with `rows` rows.
  DemoListScreen& show(int rows) {
    auto* screen = dynamic_cast<DemoListScreen*>(app().setScreen(DemoListScreen::screenClass()));
    EXPECT_NE(screen, nullptr);
    screen->setRows(rows);
    frame();
    return *screen;
  }

  // One touch report of finger 1 (the driver's gestures use it too), then a frame.
  void press(Point at, int id = 1) {
    touchBegin(id, at);
    frame();
  }
  void move(Point to, int id = 1) {
    touchMove(id, to);
    frame();
  }
  void release(Point at, int id = 1) {
    touchEnd(id, at);
    frame();
  }
  // A finger already down moved in a straight line over `seconds`, a report every frame.
  void slide(Point from, Point to, double seconds, int id = 1) {
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrameSeconds)));
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, id);
    }
  }
  // One notch (or touchpad scroll) of `deltaY` points over a point, as the frame loop
  // reports it; positive drags the content down.
  void wheel(double deltaY, Point at = {160, 240}) {
    frameLoop().scrollWheel(0, deltaY, at.x, at.y);
  }
  bool inForeground() const { return frameLoop().isActive(); }

private:
  static testing_support::AppDriverOptions options(int width, int height) {
    testing_support::AppDriverOptions o;
    o.width = width;
    o.height = height;
    return o;
  }
};

// The driver's drag lifts the finger a frame after its last move: the release comes this
// long after the press.
constexpr double releaseMs(double dragSeconds) {
  return dragSeconds * 1000 + 1000 * testing_support::AppDriver::kFrameSeconds;
}

// Row i lies from 48 + 88 i to 136 + 88 i while the list is at its top.
constexpr double rowMiddle(int i) {
  return 48 + 88 * i + 44;
}

}  // namespace list_test
