// The frame loop in a real window on the X server of DISPLAY (the tests run under Xvfb),
// drawn by the CPU renderer: what the server holds for the window (read through the
// Composite extension, whatever other windows cover it) is the headless shot of the same scene,
// at the first size and after a resize; a frame like the last is not presented again; and no
// OpenGL library is loaded on the way.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/codec/bitmap.h"
#include "platform/device/main_queue.h"
#include "platform/display/image.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/host/frame_loop.h"
#include "platform/render/cpu_window_renderer.h"
#include "platform/render/headless_renderer.h"
#include "platform/render/renderer.h"
#include "tests/support/display_fixtures.h"

namespace {

using namespace platform;
using namespace platform::display;

// The stage is 240 points wide at every size: a red-tinted picture, a green letter, a blue
// band under a clip, a half-transparent white square over it all.
constexpr double kStageWidth = 240;

void layOut(Stage& stage, int pixelWidth, int pixelHeight) {
  const double scale = pixelWidth / kStageWidth;
  stage.setStageSize(kStageWidth, pixelHeight / scale);
  stage.setViewport({0, 0, static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)});
}

std::shared_ptr<Quad> buildScene(Stage& stage, std::uint32_t veilColour = 0xFFFFFF) {
  stage.setColor(0x1A2B3C);
  auto atlas = testing_support::loadTestAtlas(2);
  auto font = testing_support::loadTestFont(2);
  auto icon = std::make_shared<Image>(atlas->getTexture("ICON_SQUARE.png"));
  icon->setPosition(10, 10);
  icon->setScale(3);
  icon->setColor(0xFF0000);
  stage.addChild(icon);
  auto text = std::make_shared<TextField>(60, 40, "AV1", font, 30, 0x00FF00);
  text->setPosition(100, 12);
  stage.addChild(text);
  auto strip = std::make_shared<Sprite>();
  strip->setClipRect(Rectangle{0, 80, 120, 30});
  auto band = std::make_shared<Quad>(240, 60, 0x0000FF);
  band->setY(70);
  strip->addChild(band);
  stage.addChild(strip);
  auto veil = std::make_shared<Quad>(90, 90, veilColour);
  veil->setPosition(60, 50);
  veil->setAlpha(0.5);
  stage.addChild(veil);
  return veil;
}

// The same scene drawn headless at `width` × `height` pixels.
std::optional<Bitmap> headlessShot(int width, int height, std::uint32_t veilColour = 0xFFFFFF) {
  std::string error;
  auto renderer = render::createHeadlessRenderer(width, height, &error);
  if (!renderer) return std::nullopt;
  Stage stage;
  layOut(stage, width, height);
  buildScene(stage, veilColour);
  stage.draw(*renderer);
  return renderer->readPixels();
}

bool mapped(std::string_view name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (DISPLAY is unset)";
    // The test run asks SDL for its offscreen driver; this test wants the X server's windows.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr) savedDriver_ = driver;
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
    FrameLoop::Options options;
    options.width = 480;
    options.height = 800;
    options.renderer = render::RendererChoice::kCpu;
    loop_ = std::make_unique<FrameLoop>(options, queue_, juggler_, stage_);
    ASSERT_TRUE(loop_->ok()) << loop_->error();
    layOut(stage_, loop_->screenWidth(), loop_->screenHeight());
    stage_.addEventListener(event_type::kResize, this, [this](Event& event) {
      const auto* size = event.dataAs<Rectangle>();
      if (size != nullptr)
        layOut(stage_, static_cast<int>(size->width), static_cast<int>(size->height));
    });
    veil_ = buildScene(stage_);
    // Tests run side by side on one server, their windows over each other: each window is
    // kept in a picture of its own, read whatever lies on top of it.
    int event = 0, error = 0;
    if (XCompositeQueryExtension(x_, &event, &error) == 0)
      GTEST_SKIP() << "the X server has no Composite extension";
    ASSERT_NE(xWindow(), 0u);
    XCompositeRedirectWindow(x_, xWindow(), CompositeRedirectAutomatic);
    XSync(x_, False);
  }
  void TearDown() override {
    loop_.reset();
    if (x_ != nullptr) XCloseDisplay(x_);
    if (savedDriver_)
      ::setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
    else
      ::unsetenv("SDL_VIDEODRIVER");
  }

  SDL_Window* window() const {
    auto* renderer = dynamic_cast<render::CpuWindowRenderer*>(loop_->renderer());
    return renderer != nullptr ? renderer->window() : nullptr;
  }

  ::Window xWindow() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
      return 0;
    return info.info.x11.window;
  }

  // The window's size as the X server has it now.
  std::pair<int, int> serverSize() const {
    XWindowAttributes attributes{};
    if (xWindow() == 0 || XGetWindowAttributes(x_, xWindow(), &attributes) == 0) return {0, 0};
    return {attributes.width, attributes.height};
  }

  // What the X server shows in the window, as RGBA.
  std::optional<Bitmap> shown() {
    const ::Window id = xWindow();
    XWindowAttributes attributes{};
    if (id == 0 || XGetWindowAttributes(x_, id, &attributes) == 0) return std::nullopt;
    const Pixmap picture = XCompositeNameWindowPixmap(x_, id);
    XImage* image =
        XGetImage(x_, picture, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XFreePixmap(x_, picture);
    if (image == nullptr) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = attributes.width;
    bitmap.height = attributes.height;
    bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    auto channel = [](unsigned long pixel, unsigned long mask) {
      return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
    };
    for (int y = 0; y < bitmap.height; ++y) {
      for (int x = 0; x < bitmap.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        std::uint8_t* out = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
        out[0] = channel(pixel, attributes.visual->red_mask);
        out[1] = channel(pixel, attributes.visual->green_mask);
        out[2] = channel(pixel, attributes.visual->blue_mask);
        out[3] = 255;
      }
    }
    XDestroyImage(image);
    return bitmap;
  }

  // Pixels of `a` and `b` whose colour differs (alpha left out: a window is opaque).
  static int differing(const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
      if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
          a.rgba[i + 2] != b.rgba[i + 2])
        ++count;
    }
    return count;
  }

  void expectShownIsHeadlessShot(int width, int height, std::uint32_t veilColour = 0xFFFFFF) {
    auto screen = shown();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, width);
    ASSERT_EQ(screen->height, height);
    auto shot = headlessShot(width, height, veilColour);
    ASSERT_TRUE(shot);
    EXPECT_EQ(differing(*screen, *shot), 0) << "at " << width << "x" << height;
  }

  std::optional<std::string> savedDriver_;
  Display* x_ = nullptr;
  MainQueue queue_;
  Juggler juggler_;
  Stage stage_;
  std::unique_ptr<FrameLoop> loop_;
  std::shared_ptr<Quad> veil_;
};

TEST_F(WindowTest, TheServerShowsTheHeadlessShotAndNoOpenGlIsLoaded) {
  EXPECT_EQ(loop_->renderer()->describe(), "cpu, 480x800, window");
  loop_->step(1.0 / 30);
  EXPECT_EQ(loop_->presentedCount(), 1u);
  expectShownIsHeadlessShot(480, 800);
  for (std::string_view library : {"libGL", "libEGL", "libGLX", "swrast", "libLLVM", "gallium"})
    EXPECT_FALSE(mapped(library)) << library << " is loaded";
}

TEST_F(WindowTest, AResizedWindowShowsTheSceneAtItsNewSize) {
  loop_->step(1.0 / 30);
  SDL_SetWindowSize(window(), 320, 560);
  // The loop takes the new size from SDL's event; the server clears the window when it applies
  // the size, which may come after that (an expose then asks for the frame again).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((loop_->screenWidth() != 320 || serverSize() != std::pair{320, 560}) &&
         std::chrono::steady_clock::now() < deadline) {
    SDL_WaitEventTimeout(nullptr, 50);
    loop_->step(1.0 / 30);
  }
  ASSERT_EQ(loop_->screenWidth(), 320);
  ASSERT_EQ(loop_->screenHeight(), 560);
  ASSERT_EQ(serverSize(), (std::pair{320, 560}));
  loop_->forceRedraw();
  loop_->step(1.0 / 30);
  EXPECT_EQ(loop_->renderer()->describe(), "cpu, 320x560, window");
  expectShownIsHeadlessShot(320, 560);
}

TEST_F(WindowTest, AStillSceneIsPresentedOnceAndAChangeAgain) {
  loop_->step(1.0 / 30);
  const std::uint64_t first = loop_->presentedCount();
  EXPECT_EQ(first, 1u);
  for (int i = 0; i < 20; ++i) loop_->step(1.0 / 30);
  EXPECT_EQ(loop_->presentedCount(), first) << "a still scene presents nothing";
  veil_->setColor(0xFF00FF);
  loop_->step(1.0 / 30);
  EXPECT_EQ(loop_->presentedCount(), first + 1);
  expectShownIsHeadlessShot(480, 800, 0xFF00FF);
}

}  // namespace
