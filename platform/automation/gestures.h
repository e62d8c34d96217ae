#pragma once
// Touches, keys and the wheel as a finger and the device would give them, fed to the frame
// loop one frame at a time. Shared by the tests' app driver and scripted runs, so both
// press the app the same way. Positions are stage points.

#include <functional>

#include "platform/display/geometry.h"

namespace platform {

class FrameLoop;

namespace automation {

class Gestures {
public:
  using Point = display::Point;
  // Runs one frame of the given seconds (moving the clocks).
  using Frame = std::function<void(double seconds)>;
  static constexpr double kFrameSeconds = 1.0 / 30;

  // Installs the frame loop's handler of an unconsumed Back key: it notes the key was not
  // consumed; the app stays in the foreground, as a desktop window does.
  Gestures(FrameLoop& frameLoop, Frame frame);

  void touchBegin(int id, Point at);
  void touchMove(int id, Point to);
  void touchEnd(int id, Point at);
  // Down and up on one spot, a frame apart.
  void tap(Point at);
  // From one point to another in a straight line over `seconds`, a move every frame.
  void drag(Point from, Point to, double seconds = 0.5);
  // A quick drag (0.1 s).
  void fling(Point from, Point to);
  // Down, `seconds` without moving, up.
  void hold(Point at, double seconds = 1.2);
  // Two fingers on a horizontal line through `centre`, from `fromDistance` apart to
  // `toDistance` apart over `seconds`.
  void pinch(Point centre, double fromDistance, double toDistance, double seconds = 0.5);
  // `notches` turns of the wheel over `at`, a frame apart; positive moves the content down.
  void wheel(int notches, Point at);
  // The device's Back key; true when the app consumed it.
  bool back();
  // Any other key, down and up, then a frame.
  void key(int keyCode, bool shift = false, bool ctrl = false);
  // Sends the app to the background or brings it back, then a frame.
  void deactivate();
  void activate();

private:
  void frame(double seconds = kFrameSeconds) { frame_(seconds); }
  void step(double seconds);

  FrameLoop& frameLoop_;
  Frame frame_;
  bool backConsumed_ = true;
};

}  // namespace automation
}  // namespace platform
