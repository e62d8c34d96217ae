/*
 * Empties SDL's event queue and turns what it finds into calls on the frame loop. pump() gives
 * events one by one to handle(), which picks a handler by type or drops the event. Mouse and
 * finger positions pass through toStage() first, so the loop receives stage points. The mouse
 * handlers share the last pointer position and the button and pinch state, while fingers have
 * their own map from SDL's ids to touch ids. waitForEvent() sleeps on the same queue, and wake()
 * ends that sleep by queueing an event that handle() ignores.
 */
#include "platform/host/sdl_event_pump.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cctype>
#include <type_traits>

#include "platform/display/input_events.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"

namespace platform {

namespace {
constexpr double kPointsPerWheelNotch = 40;
}

using display::TouchPhase;

SdlEventPump::SdlEventPump(FrameLoop& loop, display::Stage& stage, SDL_Window* window)
    : loop_(loop), stage_(stage), window_(window) {
  const std::uint32_t type = SDL_RegisterEvents(1);
  // SDL answers -1 when no user event types are left. wakeEvent_ then stays 0 and wake() does
  // nothing, so a wait ends only by an SDL event or its timeout.
  if (type != static_cast<std::uint32_t>(-1)) wakeEvent_ = type;
}

void SdlEventPump::pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
}

bool SdlEventPump::waitForEvent(int ms) {
  // The null pointer is what leaves the event queued. Passing an SDL_Event here would take it off
  // the queue and pump() would never see it.
  return SDL_WaitEventTimeout(nullptr, ms) != 0;
}

void SdlEventPump::wake() const {
  if (wakeEvent_ == 0) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  // SDL copies the event into its queue under its own lock, so a local variable is enough and
  // other threads may call this.
  SDL_PushEvent(&event);
}

void SdlEventPump::minimise() {
  if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

NativeParent SdlEventPump::nativeParent() const {
  NativeParent parent;
  if (window_ == nullptr) return parent;
  SDL_SysWMinfo info;
  // SDL compares this version with its own before filling the struct, so it must be set before the
  // call below.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    parent.x11Window = static_cast<std::uint64_t>(info.info.x11.window);
  }
  SDL_GetWindowPosition(window_, &parent.screenX, &parent.screenY);
  return parent;
}

// Scales window units to drawable pixels, then lets the stage map pixels to points. With a 480
// unit wide window and a 960 pixel drawable, sx is 2 and x = 100 becomes pixel 200. Without a
// window the sizes stay 1, so the input is taken as pixels already.
display::Point SdlEventPump::toStage(double windowX, double windowY) const {
  // With high-DPI windows the drawable has more pixels than the window has units.
  int ww = 1, wh = 1, pw = 1, ph = 1;
  if (window_ != nullptr) {
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    if (pw <= 0 || ph <= 0) SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  }
  double sx = ww > 0 ? static_cast<double>(pw) / ww : 1.0;
  double sy = wh > 0 ? static_cast<double>(ph) / wh : 1.0;
  return stage_.pixelsToStage({windowX * sx, windowY * sy});
}

display::Point SdlEventPump::mirrored(display::Point p) const {
  // A half turn about the stage's centre: on a 320 by 480 stage, (100, 100) gives (220, 380).
  return {stage_.stageWidth() - p.x, stage_.stageHeight() - p.y};
}

void SdlEventPump::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      loop_.requestQuit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      loop_.setActive(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      loop_.setActive(true);
      break;
    case SDL_WINDOWEVENT:
      window(event.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION:
      mouseMotion(event.motion);
      break;
    case SDL_MOUSEWHEEL: {
      // SDL also makes mouse events out of touches. They are dropped here and in the mouse
      // handlers, since the finger events already report the same gesture.
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports its amounts with the opposite sign, so this brings both kinds to
      // one direction: preciseY of 1 normally, or -1 when flipped, both scroll by 40 points.
      double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      // Turning the wheel away from oneself shows what lies above: the content moves down.
      loop_.scrollWheel(-event.wheel.preciseX * flip * kPointsPerWheelNotch,
                        event.wheel.preciseY * flip * kPointsPerWheelNotch, mouse_.x, mouse_.y);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      finger(event.tfinger);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(event.key, event.type == SDL_KEYDOWN);
      break;
    default:
      break;
  }
}

void SdlEventPump::mouseButton(const SDL_MouseButtonEvent& e, bool down) {
  if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
  mouse_ = toStage(e.x, e.y);
  if (down) {
    // A second press without a release between would begin touch 0 twice.
    if (mouseDown_) return;
    mouseDown_ = true;
    // The pinch is chosen when the button goes down and lasts until it comes up.
    pinching_ = (SDL_GetModState() & KMOD_CTRL) != 0;
    loop_.touch(kMouseTouch, TouchPhase::kBegan, mouse_.x, mouse_.y);
    if (pinching_) {
      display::Point m = mirrored(mouse_);
      loop_.touch(kMirrorTouch, TouchPhase::kBegan, m.x, m.y);
    }
    return;
  }
  // A release whose press was not seen here has no touch to end.
  if (!mouseDown_) return;
  mouseDown_ = false;
  loop_.touch(kMouseTouch, TouchPhase::kEnded, mouse_.x, mouse_.y);
  if (pinching_) {
    display::Point m = mirrored(mouse_);
    loop_.touch(kMirrorTouch, TouchPhase::kEnded, m.x, m.y);
    pinching_ = false;
  }
}

void SdlEventPump::mouseMotion(const SDL_MouseMotionEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  // The position is kept even with the button up, because wheel events are sent to the place
  // stored here.
  mouse_ = toStage(e.x, e.y);
  if (!mouseDown_) return;
  loop_.touch(kMouseTouch, TouchPhase::kMoved, mouse_.x, mouse_.y);
  if (pinching_) {
    display::Point m = mirrored(mouse_);
    loop_.touch(kMirrorTouch, TouchPhase::kMoved, m.x, m.y);
  }
}

void SdlEventPump::finger(const SDL_TouchFingerEvent& e) {
  // Finger positions are fractions of the window (of the drawable when headless).
  int ww = loop_.screenWidth(), wh = loop_.screenHeight();
  // The fraction is multiplied by the size toStage() expects: window units with a window, pixels
  // without one. At e.x = 0.5 in a 480 unit window this gives 240, which toStage() then scales to
  // the drawable.
  if (window_ != nullptr) SDL_GetWindowSize(window_, &ww, &wh);
  display::Point p = toStage(e.x * ww, e.y * wh);
  if (e.type == SDL_FINGERDOWN) {
    // Ids are not reused while a finger is still down: with 10 and 11 down, lifting 10 and
    // touching again gives 12. The count returns to 10 once the last finger is lifted.
    int id = nextFinger_++;
    fingers_[e.fingerId] = id;
    loop_.touch(id, TouchPhase::kBegan, p.x, p.y);
    return;
  }
  auto it = fingers_.find(e.fingerId);
  // Motion or lifting of a finger whose start was not seen is ignored, so the loop gets no move or
  // end without a beginning.
  if (it == fingers_.end()) return;
  if (e.type == SDL_FINGERMOTION) {
    loop_.touch(it->second, TouchPhase::kMoved, p.x, p.y);
  } else {
    loop_.touch(it->second, TouchPhase::kEnded, p.x, p.y);
    fingers_.erase(it);
    if (fingers_.empty()) nextFinger_ = 10;
  }
}

void SdlEventPump::window(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      loop_.setActive(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      loop_.setActive(true);
      // The scene may be unchanged since the last drawn frame, and the loop would then skip
      // drawing and leave the window without fresh contents.
      loop_.forceRedraw();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int pw = 0, ph = 0;
      // The size is asked for in pixels because the event itself carries window units, which are
      // fewer on a high-DPI screen.
      SDL_GetWindowSizeInPixels(window_, &pw, &ph);
      loop_.drawableResized(pw, ph);
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      loop_.forceRedraw();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      loop_.requestQuit();
      break;
    default:
      break;
  }
}

void SdlEventPump::key(const SDL_KeyboardEvent& e, bool down) {
  int code = keyCodeOf(e.keysym.sym);
  if (code < 0) return;
  // A held Back key is one press.
  if (e.repeat != 0 && code == display::key_code::kBack) return;
  bool shift = (e.keysym.mod & KMOD_SHIFT) != 0, ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
  if (down) {
    loop_.keyDown(code, shift, ctrl);
  } else {
    loop_.keyUp(code, shift, ctrl);
  }
}

// The header spells these two SDL types out, so that it need not include SDL.
static_assert(std::is_same_v<SDL_FingerID, std::int64_t>);
static_assert(std::is_same_v<SDL_Keycode, std::int32_t>);

int keyCodeOf(std::int32_t key) {
  namespace k = display::key_code;
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return k::kBack;
    case SDLK_BACKSPACE:
      return k::kBackspace;
    case SDLK_TAB:
      return k::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return k::kEnter;
    case SDLK_DELETE:
      return k::kDelete;
    case SDLK_LEFT:
      return k::kLeft;
    case SDLK_RIGHT:
      return k::kRight;
    case SDLK_UP:
      return k::kUp;
    case SDLK_DOWN:
      return k::kDown;
    case SDLK_PAGEUP:
      return k::kPageUp;
    case SDLK_PAGEDOWN:
      return k::kPageDown;
    case SDLK_MENU:
      return k::kMenu;
    case SDLK_AC_SEARCH:
      return k::kSearch;
    // Zero needs its own case because SDL numbers the pad's keys 1 to 9 and then 0, which puts it
    // outside the range handled below the switch.
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_MULTIPLY:
      return '*';
    default:
      break;
  }
  // The number pad's digits are the digits.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return '1' + static_cast<int>(key - SDLK_KP_1);
  // SDL's codes for printable keys are their ASCII characters, so the range leaves out control
  // codes and SDL's large codes for other keys. Letters come out in lower case; shift travels as a
  // separate flag.
  if (key >= 32 && key < 127) return std::tolower(static_cast<int>(key));
  return -1;
}

}  // namespace platform
