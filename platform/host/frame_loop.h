#pragma once
// The frame loop: owns the window (or the headless drawable) and runs each frame in the
// order of the one app thread:
//
//   1. OS events: touches and the mouse, keys (the Back key), activation, resize;
//   2. the main queue's completions (MainQueue::drain);
//   3. the frame clock (Juggler::advanceTime) by the frame's dt;
//   4. the stage's per-frame event ("enterFrame");
//   5. rendering, when the scene differs from the frame last drawn.
//
// run() paces frames at the native frame rate (30 per second unless set otherwise; the app
// sets 1 while in the background) with the real clock while anything moves, and otherwise
// sleeps until the next delayed call is due, an OS event comes or a post reaches the main
// queue (at most a second); step(dt) does one frame at once, so tests and scripted runs move
// time by hand.
//
// Notices: "activate" and "deactivate" are dispatched on the frame loop when the window
// gains or loses the foreground (focus, minimising); "tick" every frame, even while stopped
// (the app's arrival alerts keep their own device-clock times in the background). Keys
// arrive on the stage as "keyDown" and "keyUp"; Escape and Android's Back are
// key_code::kBack. A Back key nobody consumes (preventDefault) does nothing: a desktop window
// stays where it is (the phone's Back left the app). Ctrl+Q quits, as the window's close
// button does.
//
// Input, in stage points:
//   - the mouse is touch 0 while its left button is down;
//   - fingers (SDL touch events) are real multi-touch, one touch per finger;
//   - Ctrl + left drag pinches: touch 1 mirrors the mouse through the stage's centre, so
//     dragging away from the centre spreads two fingers and dragging towards it closes them;
//   - the mouse wheel (or a touchpad's two-finger scroll) is a "scrollWheel" event on the
//     object under the pointer, 40 points per notch.
// The same entry points (touch, keyDown, scrollWheel, setActive) let tests feed input.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/display/event_dispatcher.h"
#include "platform/display/geometry.h"
#include "platform/display/touch.h"
#include "platform/render/renderer_choice.h"

namespace platform {

class MainQueue;
namespace display {
class Juggler;
class Stage;
}  // namespace display
namespace render {
class Renderer;
class SdlVideo;
}  // namespace render

class SdlEventPump;
class WebViewFactory;

class FrameLoop : public display::EventDispatcher {
public:
  struct Options {
    bool headless = false;
    // Window size in screen units, or the headless drawable in pixels.
    int width = 480;
    int height = 800;
    std::string title = "Velombar";
    std::string iconFile;           // windowed: the window's icon (PNG); none when empty
    bool softwareRenderer = false;  // windowed: SDL's software renderer instead of the GPU
    // Windowed: SDL's GPU renderer, or the CPU rasteriser shown through the window's surface
    // (no OpenGL loaded); auto takes the GPU only where there is one (renderer_choice.h).
    render::RendererChoice renderer = render::RendererChoice::kAuto;
    // Headless: render at every step, or only for screenshots (scripted runs go faster).
    bool renderEveryStep = true;
  };

  FrameLoop(const Options& options, MainQueue& queue, display::Juggler& juggler,
            display::Stage& stage);
  ~FrameLoop() override;

  // False when the window or renderer could not be made; error() says why. A loop without
  // a renderer still steps (everything but drawing).
  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  bool headless() const { return options_.headless; }

  // The device screen in pixels: the drawable. On a desktop the full screen and the visible
  // area are both the window's drawable.
  int screenWidth() const;
  int screenHeight() const;
  display::Rectangle visibleBounds() const;

  double frameRate() const { return frameRate_; }
  void setFrameRate(double framesPerSecond);

  // Starting and stopping the display: while stopped, the frame clock and the per-frame
  // event stand still (the main queue still drains); with rendering suspended nothing is
  // drawn. Starts started.
  void start();
  void stop(bool suspendRendering = true);
  bool isStarted() const { return started_; }
  bool isRendering() const { return rendering_; }

  // Foreground state; changing it dispatches "activate" or "deactivate" (and lifts every
  // finger when leaving).
  bool isActive() const { return active_; }
  void setActive(bool active);

  // One frame of `dtSeconds`, without waiting.
  void step(double dtSeconds);
  // Frames at the native rate until quit is requested (window closed). Returns 0.
  int run();
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  std::uint64_t frameCount() const { return frames_; }
  // Frames drawn (and, in a window, presented): a step whose scene looks as the last drawn
  // one draws nothing.
  std::uint64_t presentedCount() const { return presented_; }
  // The next step draws even if nothing changed (the window was exposed).
  void forceRedraw();
  // Seconds of frame time stepped so far.
  double elapsed() const { return elapsed_; }

  // Input in stage points. Touches are dispatched at the next frame; keys and the wheel at
  // once.
  void touch(int id, display::TouchPhase phase, double stageX, double stageY);
  void keyDown(int keyCode, bool shift = false, bool ctrl = false);
  void keyUp(int keyCode, bool shift = false, bool ctrl = false);
  void scrollWheel(double deltaX, double deltaY, double stageX, double stageY);
  // The drawable changed size (a window resized; headless, a test's new size): the renderer
  // follows, then "resize" is dispatched on the stage with the new size in pixels (a
  // display::Rectangle); the app decides whether to lay out again.
  void drawableResized(int pixelWidth, int pixelHeight);

  // What an unconsumed Back key does besides nothing; by default nothing at all.
  void setUnconsumedBackHandler(std::function<void()> handler);

  // The web views shown over this loop's window: each frame runs their toolkit (before the
  // main queue drains, so what it posts is handled in the same frame) and tells them where
  // the window is. May be null.
  void setWebViews(WebViewFactory* factory) { webViews_ = factory; }

  // Draws the scene as it is now and returns the frame.
  std::optional<Bitmap> screenshot();
  // The same frame as a PNG, encoded from the renderer's own pixels where it keeps them (no
  // copy of the frame); empty when there is no renderer or the frame cannot be read.
  std::vector<std::uint8_t> screenshotPng();
  bool writeScreenshot(const std::string& pngPath);
  render::Renderer* renderer() const { return renderer_.get(); }
  display::Stage& stage() const { return stage_; }

private:
  void minimise();
  // Seconds until the next step would change anything (0: at the next frame); nullopt when
  // only an event or a post can.
  std::optional<double> secondsUntilDue() const;

  Options options_;
  MainQueue& queue_;
  display::Juggler& juggler_;
  display::Stage& stage_;
  // Headless: SDL's event queue without its video (the CPU renderer draws).
  std::unique_ptr<render::SdlVideo> events_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<SdlEventPump> pump_;
  WebViewFactory* webViews_ = nullptr;
  std::string error_;
  std::function<void()> unconsumedBack_;
  double frameRate_ = 30;
  bool started_ = true;
  bool rendering_ = true;
  bool active_ = true;
  bool quit_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t presented_ = 0;
  bool redrawForced_ = false;
  double elapsed_ = 0;
};

}  // namespace platform
