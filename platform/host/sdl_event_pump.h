#pragma once
// Turns SDL's events into the frame loop's input: the mouse as touch 0 (with the Ctrl-drag
// pinch), fingers as touches, the wheel, keys and window notices. Internal to the frame loop.
// SDL's types are only declared here, so including this header does not pull SDL in.

#include <cstdint>
#include <map>

#include "platform/display/geometry.h"
#include "platform/web/web_view.h"

struct SDL_Window;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_TouchFingerEvent;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;

namespace platform {

class FrameLoop;
namespace display {
class Stage;
}

class SdlEventPump {
public:
  SdlEventPump(FrameLoop& loop, display::Stage& stage, SDL_Window* window);

  // Handles every event waiting.
  void pump();
  // Waits up to `ms` for an event (leaving it queued); true when one came.
  bool waitForEvent(int ms);
  // Ends a waitForEvent from any thread (an event that pump() then drops).
  void wake() const;
  // Asks the window manager to minimise the window.
  void minimise();
  // Where the window is: its X11 id (0 when it has none) and its client area's screen
  // position.
  NativeParent nativeParent() const;

  // Touch ids: the mouse is 0, its pinch mirror 1, fingers from 10 on.
  static constexpr int kMouseTouch = 0;
  static constexpr int kMirrorTouch = 1;

private:
  void handle(const SDL_Event& event);
  void mouseButton(const SDL_MouseButtonEvent& e, bool down);
  void mouseMotion(const SDL_MouseMotionEvent& e);
  void finger(const SDL_TouchFingerEvent& e);
  void window(const SDL_WindowEvent& e);
  void key(const SDL_KeyboardEvent& e, bool down);
  // Window coordinates (screen units) as stage points.
  display::Point toStage(double windowX, double windowY) const;
  display::Point mirrored(display::Point p) const;

  FrameLoop& loop_;
  display::Stage& stage_;
  SDL_Window* window_;
  std::uint32_t wakeEvent_ = 0;  // SDL's user event type of wake(); 0 when none was free
  bool mouseDown_ = false;
  bool pinching_ = false;
  display::Point mouse_;                 // stage points
  std::map<std::int64_t, int> fingers_;  // by SDL_FingerID
  int nextFinger_ = 10;
};

// The key code of an SDL key (an SDL_Keycode), or -1 for keys the app does not hear.
int keyCodeOf(std::int32_t key);

}  // namespace platform
