#include "platform/host/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/device/main_queue.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/host/sdl_event_pump.h"
#include "platform/render/cpu_window_renderer.h"
#include "platform/render/headless_renderer.h"
#include "platform/render/sdl_renderer.h"
#include "platform/render/sdl_video.h"
#include "platform/web/web_view.h"

namespace platform {

FrameLoop::FrameLoop(const Options& options, MainQueue& queue, display::Juggler& juggler,
                     display::Stage& stage)
    : options_(options), queue_(queue), juggler_(juggler), stage_(stage) {
  if (options_.headless) {
    renderer_ = render::createHeadlessRenderer(options_.width, options_.height, &error_);
    events_ = std::make_unique<render::SdlVideo>(render::SdlVideo::Mode::kEvents);
    // No window: only what SDL itself posts (a quit on Ctrl+C) or a test pushes.
    pump_ = std::make_unique<SdlEventPump>(*this, stage_, nullptr);
  } else {
    const render::RendererChoice backend = render::resolveRendererChoice(options_.renderer);
    if (backend == render::RendererChoice::kCpu) {
      auto windowed = render::CpuWindowRenderer::createWindowed({.title = options_.title,
                                                                 .iconFile = options_.iconFile,
                                                                 .width = options_.width,
                                                                 .height = options_.height},
                                                                &error_);
      if (windowed) {
        pump_ = std::make_unique<SdlEventPump>(*this, stage_, windowed->window());
        renderer_ = std::move(windowed);
      } else if (options_.renderer == render::RendererChoice::kAuto) {
        error_.clear();  // a window the GPU renderer can still draw is not a failure
      }
    }
    if (!renderer_ && (backend == render::RendererChoice::kGpu ||
                       options_.renderer == render::RendererChoice::kAuto)) {
      render::SdlRenderer::Options o;
      o.title = options_.title;
      o.iconFile = options_.iconFile;
      o.width = options_.width;
      o.height = options_.height;
      o.software = options_.softwareRenderer;
      auto windowed = render::SdlRenderer::createWindowed(o, &error_);
      if (windowed) {
        pump_ = std::make_unique<SdlEventPump>(*this, stage_, windowed->window());
        renderer_ = std::move(windowed);
      }
    }
  }
  // Until the app lays the stage out, it fills the drawable.
  stage_.setViewport(
      {0, 0, static_cast<double>(screenWidth()), static_cast<double>(screenHeight())});
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the full types.
FrameLoop::~FrameLoop() = default;

int FrameLoop::screenWidth() const {
  // Without a renderer the requested size stands in, so layout still has dimensions to work with.
  return renderer_ ? renderer_->pixelWidth() : options_.width;
}

int FrameLoop::screenHeight() const {
  return renderer_ ? renderer_->pixelHeight() : options_.height;
}

display::Rectangle FrameLoop::visibleBounds() const {
  return {0, 0, static_cast<double>(screenWidth()), static_cast<double>(screenHeight())};
}

void FrameLoop::setFrameRate(double framesPerSecond) {
  // Zero or less is ignored and the old rate stays, since run() divides by this value.
  if (framesPerSecond > 0) frameRate_ = framesPerSecond;
}

void FrameLoop::start() {
  started_ = true;
  rendering_ = true;
}

void FrameLoop::stop(bool suspendRendering) {
  started_ = false;
  if (suspendRendering) rendering_ = false;
}

void FrameLoop::setActive(bool active) {
  // Repeated calls with the same state stop here, so listeners get one notice per change.
  if (active == active_) return;
  active_ = active;
  // Touches end before the notice goes out, so a listener for it finds no finger still down.
  if (!active) stage_.touchProcessor().endAll(elapsed_);
  dispatchEventWith(
      std::string(active ? display::event_type::kActivate : display::event_type::kDeactivate));
}

void FrameLoop::step(double dtSeconds) {
  dtSeconds = std::max(0.0, dtSeconds);
  ++frames_;
  elapsed_ += dtSeconds;
  if (pump_) pump_->pump();
  if (webViews_) {
    if (pump_ && !options_.headless) webViews_->setNativeParent(pump_->nativeParent());
    webViews_->pump();
  }
  stage_.touchProcessor().process(elapsed_);
  queue_.drain();
  // Work that must go on while the display stands still (the frame clock stops in the
  // background) listens here.
  dispatchEventWith(std::string(display::event_type::kTick));
  if (started_) {
    juggler_.advanceTime(dtSeconds);
    stage_.advanceFrame(dtSeconds);
  }
  if (rendering_ && renderer_ && (!options_.headless || options_.renderEveryStep)) {
    // A frame like the last one is not drawn again: the window keeps showing it.
    if (stage_.drawIfChanged(*renderer_, redrawForced_)) ++presented_;
    redrawForced_ = false;
  }
}

void FrameLoop::forceRedraw() {
  redrawForced_ = true;
}

std::optional<double> FrameLoop::secondsUntilDue() const {
  // Work that moves every frame: anything queued, a forced redraw, a finger down, a tween,
  // real web views (their toolkit runs inside the frame).
  if (redrawForced_ || !queue_.empty() || stage_.touchProcessor().hasPending() ||
      !stage_.touchProcessor().touches().empty() || (webViews_ && webViews_->wantsFrames())) {
    return 0.0;
  }
  if (!started_) return std::nullopt;
  return juggler_.secondsUntilDue();
}

int FrameLoop::run() {
  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::duration<double>;
  // With nothing due the loop still looks round now and then, well below a frame's rate.
  constexpr double kLongestSleepSeconds = 1.0;
  // A post from another thread ends the wait for the OS's events.
  if (pump_) queue_.setWakeHandler([pump = pump_.get()] { pump->wake(); });
  auto last = Clock::now();
  while (!quit_) {
    auto frameStart = Clock::now();
    step(std::chrono::duration<double>(frameStart - last).count());
    last = frameStart;
    // Frames keep their pace while anything moves; when nothing is due for a while the loop
    // sleeps until it is, or until an event or a post comes.
    const double period = 1.0 / frameRate_;
    const double due =
        std::min(secondsUntilDue().value_or(kLongestSleepSeconds), kLongestSleepSeconds);
    auto next = frameStart + std::chrono::duration_cast<Clock::duration>(Seconds(period));
    auto until =
        frameStart + std::chrono::duration_cast<Clock::duration>(Seconds(std::max(period, due)));
    while (!quit_) {
      auto now = Clock::now();
      if (now >= until) break;
      int ms = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>((now < next ? next : until) - now).count());
      if (now < next && !(pump_ && !active_)) {
        // Within the frame's period: the frame rate holds, whatever comes in.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
        continue;
      }
      if (!pump_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
        continue;
      }
      // An OS event (input, coming back to the foreground) or a post ends the wait.
      if (pump_->waitForEvent(std::max(ms, 1))) break;
    }
  }
  if (pump_) queue_.setWakeHandler({});
  return 0;
}

void FrameLoop::touch(int id, display::TouchPhase phase, double stageX, double stageY) {
  stage_.touchProcessor().enqueue(id, phase, stageX, stageY);
}

void FrameLoop::keyDown(int keyCode, bool shift, bool ctrl) {
  // Ctrl+Q quits, as the window's close button does.
  if (ctrl && !shift && keyCode == 'q') {
    requestQuit();
    return;
  }
  display::KeyboardEvent event(std::string(display::event_type::kKeyDown), keyCode, shift, ctrl);
  stage_.dispatchEvent(event);
  if (keyCode != display::key_code::kBack || event.isDefaultPrevented()) return;
  // On the phone an unconsumed Back left the app; a desktop window stays as it is.
  if (unconsumedBack_) unconsumedBack_();
}

void FrameLoop::keyUp(int keyCode, bool shift, bool ctrl) {
  display::KeyboardEvent event(std::string(display::event_type::kKeyUp), keyCode, shift, ctrl);
  stage_.dispatchEvent(event);
}

void FrameLoop::scrollWheel(double deltaX, double deltaY, double stageX, double stageY) {
  display::DisplayObject* target = stage_.hitTest({stageX, stageY}, true);
  display::ScrollWheelEvent event(deltaX, deltaY, stageX, stageY);
  target->dispatchEvent(event);
}

void FrameLoop::drawableResized(int pixelWidth, int pixelHeight) {
  // The renderer changes first, so a resize listener that asks for the screen size gets the new
  // one.
  if (renderer_) renderer_->resize(pixelWidth, pixelHeight);
  redrawForced_ = true;
  stage_.dispatchEventWith(
      std::string(display::event_type::kResize), false,
      display::Rectangle{0, 0, static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)});
}

void FrameLoop::setUnconsumedBackHandler(std::function<void()> handler) {
  unconsumedBack_ = std::move(handler);
}

void FrameLoop::minimise() {
  // The window manager may not minimise at once (or at all); the app leaves the
  // foreground either way, as on the phone.
  if (pump_) pump_->minimise();
  // If the window later reports the same loss of focus through setActive, that call changes
  // nothing.
  setActive(false);
}

std::optional<Bitmap> FrameLoop::screenshot() {
  if (!renderer_) return std::nullopt;
  // Draws unconditionally, so a picture can be taken even when steps do not render;
  // presentedCount() does not include it.
  stage_.draw(*renderer_);
  return renderer_->readPixels();
}

std::vector<std::uint8_t> FrameLoop::screenshotPng() {
  if (!renderer_) return {};
  stage_.draw(*renderer_);
  if (const std::optional<BitmapView> frame = renderer_->framePixels()) return writePng(*frame);
  const std::optional<Bitmap> frame = renderer_->readPixels();
  return frame ? encodePng(*frame) : std::vector<std::uint8_t>{};
}

bool FrameLoop::writeScreenshot(const std::string& pngPath) {
  auto frame = screenshot();
  // False both when there is no frame to write and when writing the file fails.
  return frame && writePngFile(*frame, pngPath);
}

}  // namespace platform
