#pragma once
// The app's display headless, for list screen tests: the headless frame loop over a stage of
// 320 x 480 points at scale 1, a fake device clock moved on with every frame, the test font
// as "font" and the test atlas ("QUAD", "ICON_SQUARE") in the asset registry.
//
// A frame moves the device clock on and steps the frame loop (touches, queue, frame clock,
// per-frame event, drawing). Gestures feed the frame loop's touch input and run the frames
// they take; keys and the wheel go through it as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "platform/device/clock.h"
#include "platform/device/frame_loop.h"
#include "platform/device/main_queue.h"
#include "platform/device/runtime.h"
#include "platform/display/event.h"
#include "platform/display/font_registry.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/display/touch.h"
#include "tests/support/display_fixtures.h"
#include "utils/AssetManager.h"

namespace list_test {

namespace display = platform::display;
using display::Point;
using display::TouchPhase;

class ListHarness {
public:
  static constexpr double kFrameSeconds = 1.0 / 30;
  static constexpr double kFrameMs = 1000.0 / 30;

  explicit ListHarness(int width = 320, int height = 480)
      : clock_(1.5e12),
        stage_(width, height),
        loop_(loopOptions(width, height), queue_, juggler_, stage_),
        scope_(services()) {
    EXPECT_TRUE(loop_.ok()) << loop_.error();
    stage_.setColor(STYLES::kStageColor);
    Application::resetForTesting();
    Application::STAGE_WIDTH = width;
    Application::STAGE_HEIGHT = height;
    fonts_.registerFont("font", testing_support::loadTestFont());
    Application::font = fonts_.find("font");
    auto assets = std::make_shared<AssetManager>(1);
    assets->addTextureAtlas("icons", testing_support::loadTestAtlas());
    Root::assets = assets;
  }

  ~ListHarness() {
    Application::resetForTesting();
    Root::assets.reset();
  }

  ListHarness(const ListHarness&) = delete;
  ListHarness& operator=(const ListHarness&) = delete;

  // Shows a screen of class T without a transition and runs one frame.
  template <typename T>
  T& show() {
    auto* screen = dynamic_cast<T*>(Application::instance().setScreen(T::screenClass()));
    EXPECT_NE(screen, nullptr);
    frame();
    return *screen;
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock_.advanceMs(kFrameMs);
      loop_.step(kFrameSeconds);
    }
  }
  // Frames for at least `seconds`.
  void wait(double seconds) { frame(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-9))); }

  // Single touch reports, each dispatched in the next frame.
  void press(double x, double y, int id = 0) { report(id, TouchPhase::kBegan, x, y); }
  void move(double x, double y, int id = 0) { report(id, TouchPhase::kMoved, x, y); }
  void release(double x, double y, int id = 0) { report(id, TouchPhase::kEnded, x, y); }

  // Presses at `from`, moves in a straight line to `to` over `ms` (one report per frame)
  // and, unless told not to, lifts the finger there: the release comes `ms` after the press.
  void drag(Point from, Point to, double ms, bool lift = true, int id = 0) {
    press(from.x, from.y, id);
    slide(from, to, ms, lift, id);
  }
  // The same for a finger that is already down at `from`.
  void slide(Point from, Point to, double ms, bool lift = true, int id = 0) {
    const int steps = std::max(1, static_cast<int>(std::lround(ms / kFrameMs)));
    for (int k = 1; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      loop_.touch(id, TouchPhase::kMoved, from.x + (to.x - from.x) * t,
                  from.y + (to.y - from.y) * t);
      if (k == steps && lift) loop_.touch(id, TouchPhase::kEnded, to.x, to.y);
      frame();
    }
  }
  void tap(double x, double y, int id = 0) {
    loop_.touch(id, TouchPhase::kBegan, x, y);
    frame();
    release(x, y, id);
  }

  // The Back key. Unconsumed, the system's action applies: the app leaves the foreground.
  void back() { loop_.keyDown(display::key_code::kBack); }
  bool inForeground() const { return loop_.isActive(); }

  // A turn of the mouse wheel over a point: `deltaY` points (positive drags the content down).
  void wheel(double deltaY, double x = 160, double y = 240) { loop_.scrollWheel(0, deltaY, x, y); }

  platform::FakeClock& clock() { return clock_; }
  display::Juggler& juggler() { return juggler_; }
  display::Stage& stage() { return stage_; }
  platform::FrameLoop& loop() { return loop_; }
  // Draws the scene as it is now; returns the number of draw calls.
  int draw() { return loop_.renderer() ? stage_.draw(*loop_.renderer()) : 0; }

private:
  void report(int id, TouchPhase phase, double x, double y) {
    loop_.touch(id, phase, x, y);
    frame();
  }
  static platform::FrameLoop::Options loopOptions(int width, int height) {
    platform::FrameLoop::Options options;
    options.headless = true;
    options.width = width;
    options.height = height;
    return options;
  }
  platform::Services services() {
    platform::Services s;
    s.clock = &clock_;
    s.queue = &queue_;
    s.juggler = &juggler_;
    s.stage = &stage_;
    s.fonts = &fonts_;
    s.frameLoop = &loop_;
    return s;
  }

  platform::FakeClock clock_;
  platform::MainQueue queue_;
  display::Juggler juggler_;
  display::Stage stage_;
  display::FontRegistry fonts_;
  platform::FrameLoop loop_;
  platform::RuntimeScope scope_;
};

}  // namespace list_test
