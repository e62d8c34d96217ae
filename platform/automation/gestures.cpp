/*
 * Turns gestures into touch, key and wheel events on the frame loop. The bare touch calls only
 * post an event; the composite gestures also run frames through the caller's callback, so the app
 * gets time to react between one state and the next. One-finger gestures use touch id 1 and a
 * pinch adds id 2. backConsumed_ links the handler installed by the constructor with the answer
 * back() gives.
 */
#include "platform/automation/gestures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/display/input_events.h"
#include "platform/display/touch.h"
#include "platform/host/frame_loop.h"

namespace platform::automation {

namespace {
// A notch of the wheel, in stage points, as the frame loop reports a real wheel.
constexpr double kWheelNotch = 40;
}  // namespace

Gestures::Gestures(FrameLoop& frameLoop, Frame frame)
    : frameLoop_(frameLoop), frame_(std::move(frame)) {
  // The handler keeps this object's address, so the object must stay in place for as long as the
  // frame loop may call it.
  frameLoop_.setUnconsumedBackHandler([this] { backConsumed_ = false; });
}

void Gestures::step(double seconds) {
  double left = seconds;
  // Whole frames, then one shorter frame for the rest. The tolerance keeps a rounding remainder
  // from running as an extra, almost empty frame.
  while (left > 1e-9) {
    const double dt = std::min(kFrameSeconds, left);
    frame(dt);
    left -= dt;
  }
}

void Gestures::touchBegin(int id, Point at) {
  frameLoop_.touch(id, display::TouchPhase::kBegan, at.x, at.y);
}

void Gestures::touchMove(int id, Point to) {
  frameLoop_.touch(id, display::TouchPhase::kMoved, to.x, to.y);
}

void Gestures::touchEnd(int id, Point at) {
  frameLoop_.touch(id, display::TouchPhase::kEnded, at.x, at.y);
}

void Gestures::tap(Point at) {
  touchBegin(1, at);
  frame();
  touchEnd(1, at);
  frame();
}

void Gestures::drag(Point from, Point to, double seconds) {
  touchBegin(1, from);
  frame();
  // 0.5 s makes 15 moves and a fling's 0.1 s makes 3. At least one move is kept, so the divisions
  // below hold and the finger reaches `to`.
  const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrameSeconds)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    touchMove(1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    frame(seconds / steps);
  }
  touchEnd(1, to);
  frame();
}

void Gestures::fling(Point from, Point to) {
  drag(from, to, 0.1);
}

void Gestures::hold(Point at, double seconds) {
  touchBegin(1, at);
  frame();
  step(seconds);
  touchEnd(1, at);
  frame();
}

void Gestures::pinch(Point centre, double fromDistance, double toDistance, double seconds) {
  const auto fingers = [&](double distance) {
    return std::pair<Point, Point>{{centre.x - distance / 2, centre.y},
                                   {centre.x + distance / 2, centre.y}};
  };
  auto [a, b] = fingers(fromDistance);
  touchBegin(1, a);
  touchBegin(2, b);
  frame();
  const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrameSeconds)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    std::tie(a, b) = fingers(fromDistance + (toDistance - fromDistance) * t);
    touchMove(1, a);
    touchMove(2, b);
    // Both fingers have moved by now, so the frame sees them evenly spaced around the centre.
    frame(seconds / steps);
  }
  touchEnd(1, a);
  touchEnd(2, b);
  frame();
}

void Gestures::wheel(int notches, Point at) {
  const double direction = notches > 0 ? 1 : -1;
  for (int i = 0; i < std::abs(notches); ++i) {
    frameLoop_.scrollWheel(0, direction * kWheelNotch, at.x, at.y);
    frame();
  }
}

bool Gestures::back() {
  // Only an unconsumed key clears the flag, so each press must set it first. It is read before the
  // frame, so it reflects the key events alone.
  backConsumed_ = true;
  frameLoop_.keyDown(display::key_code::kBack);
  frameLoop_.keyUp(display::key_code::kBack);
  const bool consumed = backConsumed_;
  frame();
  return consumed;
}

void Gestures::key(int keyCode, bool shift, bool ctrl) {
  if (keyCode == display::key_code::kBack && !shift && !ctrl) {
    back();
    return;
  }
  frameLoop_.keyDown(keyCode, shift, ctrl);
  frameLoop_.keyUp(keyCode, shift, ctrl);
  frame();
}

void Gestures::deactivate() {
  frameLoop_.setActive(false);
  frame();
}

void Gestures::activate() {
  frameLoop_.setActive(true);
  frame();
}

}  // namespace platform::automation
