// The cost of redrawing a list screen must not grow with its list: redraws of a screen of
// 10 rows and of 10,000 rows, headless, with the app's own font and icon atlas from the
// install directory (built by velombar_assets). Each iteration moves the list by a point
// (marking it) and rebuilds the rows in view; "Frame" also draws them with the headless
// renderer, "IdleFrame" draws an unmarked screen.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/quad_batch.h"
#include "platform/display/stage.h"
#include "platform/display/texture_atlas.h"
#include "platform/host/frame_loop.h"
#include "platform/runtime/runtime.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "utils/AssetManager.h"

namespace {

namespace display = platform::display;

// A row like the app's stop rows: background, an icon, a code box, two texts.
class BenchListScreen : public AppScreen {
public:
  static const ScreenClass& screenClass() {
    static const ScreenClass kClass = ScreenClass::of<BenchListScreen>("bench::BenchListScreen");
    return kClass;
  }
  void setRows(int count) {
    mStops.clear();
    for (int i = 0; i < count; ++i) {
      // Texts of one length whatever the list's size, so that both lists draw alike.
      const std::string number = std::to_string(10000 + i % 90000);
      mStops.push_back(
          {.BS_CODE = number, .BS_ROAD = "Ang Mo Kio Ave 3", .BS_NAME = "Opp Blk " + number});
    }
    setScrollY(topFor(count));
  }
  // Where the list shows six whole or partial rows that all exist: from row count / 2 - 3.
  static double topFor(int count) {
    const int top = count / 2 - 3;
    return -static_cast<double>(top) * STYLES::ITEM_SIZE;
  }
  void redraw() override { renderList(); }
  // What the last redraw put into both layers.
  double quads() const {
    return static_cast<double>(mRowLayer->numQuads() + mTextLayer->numQuads());
  }
  int rowCount() const override { return static_cast<int>(mStops.size()); }
  void renderRow(int index, const display::Rectangle& rect) override {
    const records::Stop& item = mStops[static_cast<std::size_t>(index)];
    drawItemBackground(index, rect);
    drawIcon("ICON_BUS", 8, rect.y + 28, 32, STYLES::kMainTextColor);
    drawRectangle({48, rect.y + 12, 64, 24}, STYLES::kSbstColor);
    drawText(item.BS_CODE, {48, rect.y + 12, 64, 24}, STYLES::FONTSIZE_TINY, STYLES::kMainTextColor,
             display::HAlign::kCenter);
    drawText(item.BS_NAME.value_or(""), {120, rect.y + 8, 190, 40}, STYLES::FONTSIZE_NORMAL,
             STYLES::kMainTextColor);
    drawText(item.BS_ROAD.value_or(""), {120, rect.y + 48, 190, 30}, STYLES::FONTSIZE_TINY,
             STYLES::kSecondaryTextColor);
  }

private:
  std::vector<records::Stop> mStops;
};

// The runtime of a headless app with the shipped artwork.
class BenchApp {
public:
  BenchApp() : loop_(options(), queue_, juggler_, stage_), scope_(services()) {
    Application::STAGE_WIDTH = 320;
    Application::STAGE_HEIGHT = 480;
    const std::filesystem::path assets =
        std::filesystem::path(VELOMBAR_INSTALL_DIR_FOR_BENCH) / "assets";
    auto registry = std::make_shared<AssetManager>(1);
    if (auto atlas = display::TextureAtlas::fromFile((assets / "textures/1x/icons.xml").string())) {
      registry->addTextureAtlas("icons", atlas.value);
      hasAssets_ = true;
    }
    if (auto font = display::BitmapFont::fromFile((assets / "fonts/1x/font.fnt").string())) {
      fonts_.registerFont("font", font.value);
      Application::font = font.value;
    } else {
      hasAssets_ = false;
    }
    Root::assets = registry;
    screen_ = dynamic_cast<BenchListScreen*>(
        Application::instance().setScreen(BenchListScreen::screenClass()));
  }
  ~BenchApp() {
    Application::resetForTesting();
    Root::assets.reset();
  }

  BenchListScreen& screen() { return *screen_; }
  display::Stage& stage() { return stage_; }
  platform::FrameLoop& loop() { return loop_; }
  bool hasAssets() const { return hasAssets_; }

private:
  static platform::FrameLoop::Options options() {
    platform::FrameLoop::Options o;
    o.headless = true;
    o.width = 320;
    o.height = 480;
    return o;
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

  platform::FakeClock clock_{1.5e12};
  platform::MainQueue queue_;
  display::Juggler juggler_;
  display::Stage stage_{320, 480};
  display::FontRegistry fonts_;
  platform::FrameLoop loop_;
  platform::RuntimeScope scope_;
  BenchListScreen* screen_ = nullptr;
  bool hasAssets_ = false;
};

BenchApp& app() {
  static BenchApp instance;
  return instance;
}

void label(benchmark::State& state) {
  if (!app().hasAssets()) state.SetLabel("no assets: build velombar_assets first");
}

// Rebuilding the rows in view, nothing drawn.
void BM_Redraw(benchmark::State& state) {
  BenchListScreen& screen = app().screen();
  screen.setRows(static_cast<int>(state.range(0)));
  double offset = 0;
  for (auto _ : state) {
    offset = offset == 0 ? -1 : 0;
    screen.setScrollY(BenchListScreen::topFor(static_cast<int>(state.range(0))) + offset);
    screen.redraw();
    benchmark::ClobberMemory();
  }
  screen.setScrollY(BenchListScreen::topFor(static_cast<int>(state.range(0))) - 1);
  screen.redraw();
  state.counters["quads"] = screen.quads();
  label(state);
}
BENCHMARK(BM_Redraw)->Arg(10)->Arg(10000);

// A frame with a redraw, drawn by the headless renderer.
void BM_Frame(benchmark::State& state) {
  BenchListScreen& screen = app().screen();
  screen.setRows(static_cast<int>(state.range(0)));
  double offset = 0;
  for (auto _ : state) {
    offset = offset == 0 ? -1 : 0;
    screen.setScrollY(BenchListScreen::topFor(static_cast<int>(state.range(0))) + offset);
    app().loop().step(1.0 / 30);
  }
  label(state);
}
BENCHMARK(BM_Frame)->Arg(10)->Arg(10000);

// A frame in which nothing was marked: the cached batches drawn again.
void BM_IdleFrame(benchmark::State& state) {
  BenchListScreen& screen = app().screen();
  screen.setRows(static_cast<int>(state.range(0)));
  app().loop().step(1.0 / 30);
  for (auto _ : state) app().loop().step(1.0 / 30);
  label(state);
}
BENCHMARK(BM_IdleFrame)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
