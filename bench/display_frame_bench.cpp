// The cost of one display frame headless: 2,000 tinted atlas quads in one batch and 1,000
// glyphs in another, the way a list screen redraws its rows, with the shipped artwork. The
// quads are icon-sized (16 points) and spread over the whole stage, about three screens of
// overdraw.
//
//   Redraw: both batches refilled, then the frame drawn (a frame where the rows changed).
//   Cached: the frame drawn from the batches as they are (an idle frame).
// "Sync" variants also wait until Mesa has drawn the frame. "OwnCost" is the display layer
// alone: batches refilled and the frame turned into draw calls for a renderer that draws
// nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/display/bitmap_font.h"
#include "platform/display/image.h"
#include "platform/display/quad_batch.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/texture_atlas.h"
#include "platform/render/headless_renderer.h"

namespace {

using namespace platform::display;

// Takes the draw calls and draws nothing.
class NullRenderer : public platform::render::Renderer {
public:
  NullRenderer(int w, int h) : w_(w), h_(h) {}
  int pixelWidth() const override { return w_; }
  int pixelHeight() const override { return h_; }
  std::string describe() const override { return "null"; }
  std::unique_ptr<platform::render::NativeTexture> createTexture(const platform::Bitmap&) override {
    return std::make_unique<platform::render::NativeTexture>();
  }
  void beginFrame(platform::render::Color8) override {}
  void setClip(const std::optional<platform::render::PixelRect>&) override {}
  void drawTriangles(platform::render::NativeTexture*, std::span<const platform::render::Vertex> v,
                     std::span<const int>) override {
    benchmark::DoNotOptimize(v.data());
  }
  void endFrame() override {}
  std::optional<platform::Bitmap> readPixels() override { return std::nullopt; }

private:
  int w_, h_;
};

struct Scene {
  std::unique_ptr<platform::render::Renderer> renderer;
  Stage stage;
  std::shared_ptr<TextureAtlas> atlas;
  std::shared_ptr<BitmapFont> font;
  std::shared_ptr<QuadBatch> shapes = std::make_shared<QuadBatch>();
  std::shared_ptr<QuadBatch> glyphs = std::make_shared<QuadBatch>();
  std::unique_ptr<Image> painter;
  std::unique_ptr<TextField> text;
  std::string error;

  // A drawable of width × height pixels; the stage is 320 points wide; the artwork folder
  // follows the scale as the app chooses it.
  Scene(int width, int height, bool null = false) {
    double scale = width / 320.0;
    int folder = std::max(1, std::min(4, static_cast<int>(scale)));
    std::string assets = std::string(VELOMBAR_INSTALL_DIR_FOR_BENCH) + "/assets/";
    auto loadedAtlas = TextureAtlas::fromFile(
        assets + "textures/" + std::to_string(folder) + "x/icons.xml", folder);
    auto loadedFont =
        BitmapFont::fromFile(assets + "fonts/" + std::to_string(folder) + "x/font.fnt", folder);
    if (!loadedAtlas || !loadedFont) {
      error = "artwork missing (build the project first): " + loadedAtlas.error + " " +
              loadedFont.error;
      return;
    }
    atlas = loadedAtlas.value;
    font = loadedFont.value;
    if (null) {
      renderer = std::make_unique<NullRenderer>(width, height);
    } else {
      renderer = platform::render::createHeadlessRenderer(width, height, &error);
    }
    if (!renderer) return;
    stage.setStageSize(320, height / scale);
    stage.setViewport({0, 0, static_cast<double>(width), static_cast<double>(height)});
    stage.setColor(0x1A1A1A);
    stage.addChild(shapes);
    stage.addChild(glyphs);
    painter = std::make_unique<Image>(atlas->getTexture("ICON_BUS"));
    text = std::make_unique<TextField>(300, 30, "", font, 20, 0xEFEFEF);
    text->setHAlign(HAlign::kLeft);
    text->setWordWrap(false);
    refill(0);
  }

  void refill(int frame) {
    shapes->reset();
    glyphs->reset();
    static const char* kNames[] = {"QUAD", "ICON_BUS", "ICON_MRT", "ICON_BOOKMARK", "ICON_STAR"};
    for (int i = 0; i < 2000; ++i) {
      painter->setTexture(atlas->getTexture(kNames[i % 5]));
      painter->readjustSize();
      painter->setPosition((i * 37 + frame) % 300,
                           (i * 11) % static_cast<int>(stage.stageHeight()));
      painter->setWidth(16);  // icon-sized: the app draws its icons 12 to 28 points wide
      painter->setScaleY(painter->scaleX());
      painter->setColor(0x252525 + static_cast<std::uint32_t>(i * 2654435761u) % 0xDADADA);
      painter->setAlpha(i % 3 == 0 ? 0.6 : 1.0);
      shapes->addQuad(*painter);
    }
    // 50 texts of 20 glyphs (no spaces): 1,000 glyphs.
    for (int i = 0; i < 50; ++i) {
      text->setText("Bus" + std::to_string(10000 + i * 7 + frame % 3) + "ServiceRoads");
      text->setPosition(4, i * 10.0);
      glyphs->addObject(*text);
    }
  }
};

void frame(benchmark::State& state, bool redraw, bool sync, bool null = false) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), null);
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  int n = 0;
  for (auto _ : state) {
    if (redraw) scene.refill(++n);
    scene.stage.draw(*scene.renderer);
    if (sync) scene.renderer->finish();
  }
  state.counters["quads"] = static_cast<double>(scene.shapes->numQuads());
  state.counters["glyphs"] = static_cast<double>(scene.glyphs->numQuads());
}

void Redraw(benchmark::State& s) {
  frame(s, true, false);
}
void RedrawSync(benchmark::State& s) {
  frame(s, true, true);
}
void Cached(benchmark::State& s) {
  frame(s, false, false);
}
void OwnCost(benchmark::State& s) {
  frame(s, true, false, true);
}

// The floor: a frame with nothing on the stage, waited for.
void EmptySync(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.stage.removeChildren();
  for (auto _ : state) {
    scene.stage.draw(*scene.renderer);
    scene.renderer->finish();
  }
}
void CachedSync(benchmark::State& s) {
  frame(s, false, true);
}

#define DISPLAY_SIZES ->Args({480, 800})->Args({1440, 2560})->Unit(benchmark::kMillisecond)
BENCHMARK(Redraw) DISPLAY_SIZES;
BENCHMARK(RedrawSync) DISPLAY_SIZES;
BENCHMARK(Cached) DISPLAY_SIZES;
BENCHMARK(CachedSync) DISPLAY_SIZES;
BENCHMARK(OwnCost) DISPLAY_SIZES;
BENCHMARK(EmptySync) DISPLAY_SIZES;

}  // namespace

BENCHMARK_MAIN();
