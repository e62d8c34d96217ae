// How the list screen draws: its display order and header, the redraw rule, the rows in
// view only, the row drawing helpers, and the pixels that come out of the headless renderer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/render/renderer.h"
#include "tests/src/screens/demo_app.h"
#include "utils/AssetManager.h"

namespace list_test {
namespace {

std::uint32_t rgbAt(const platform::Bitmap& frame, int x, int y) {
  return frame.pixel(x, y) >> 8;
}

TEST(AppScreenRenderTest, TheDisplayOrderAndTheHeader) {
  DemoApp app;
  DemoListScreen& screen = app.show(0);
  ASSERT_EQ(screen.numChildren(), 5);
  const auto* touchArea = dynamic_cast<const display::Quad*>(screen.childAt(0));
  ASSERT_NE(touchArea, nullptr);
  EXPECT_EQ(touchArea->bounds(), (display::Rectangle{0, 0, 320, 480}));
  EXPECT_DOUBLE_EQ(touchArea->alpha(), 0);
  EXPECT_TRUE(touchArea->touchable());
  EXPECT_EQ(screen.childAt(1), screen.mBackgroundLayer.get());
  EXPECT_EQ(screen.childAt(2), screen.mRowLayer.get());
  EXPECT_EQ(screen.childAt(3), screen.mTextLayer.get());
  EXPECT_EQ(screen.childAt(4), screen.mHeader.get());
  EXPECT_FALSE(screen.mTextLayer->touchable());

  ASSERT_EQ(screen.mHeader->numChildren(), 2);
  const auto* bar = dynamic_cast<const display::Quad*>(screen.mHeader->childAt(0));
  const auto* line = dynamic_cast<const display::Quad*>(screen.mHeader->childAt(1));
  ASSERT_TRUE(bar && line);
  EXPECT_EQ(bar->bounds(), (display::Rectangle{0, 0, 320, 48}));
  EXPECT_EQ(bar->color(), 0x050505u);
  EXPECT_EQ(line->bounds(), (display::Rectangle{0, 48, 320, 1}));
  EXPECT_EQ(line->color(), 0x050505u);
  EXPECT_DOUBLE_EQ(line->alpha(), 0.5);

  EXPECT_DOUBLE_EQ(screen.scrollY(), 48);
  EXPECT_DOUBLE_EQ(screen.scrollX(), 0);
  EXPECT_FALSE(screen.mAlwaysShowHeader);
  EXPECT_EQ(screen.mPullDownMessage, "Pull down to refresh...");
  EXPECT_EQ(screen.mPullDownReleaseMessage, "Release to refresh...");
}

TEST(AppScreenRenderTest, RowsAreDrawnIntoWholeRowsAboveTheFooter) {
  const struct {
    int width, height;  // pixels of the screen
    double renderHeight;
  } cases[] = {
      {320, 480, 440},  // a stage of 320 x 480
      {320, 640, 616},  // 320 x 640
      {480, 800, 528},  // 320 x 533 at scale 1.5
  };
  for (const auto& c : cases) {
    DemoApp app(c.width, c.height);
    EXPECT_DOUBLE_EQ(app.show(0).mRenderHeight, c.renderHeight) << c.width << "x" << c.height;
  }
}

TEST(AppScreenRenderTest, ARedrawHappensOnlyWhenMarked) {
  DemoApp app;
  DemoListScreen& screen = app.show(20);
  const int calls = screen.redrawCalls;
  EXPECT_FALSE(screen.mRedrawRequired);
  app.step(1);
  EXPECT_EQ(screen.redrawCalls, calls) << "idle frames redraw nothing";

  screen.setScrollY(10);
  screen.setScrollY(0);
  app.step(0.1);
  EXPECT_EQ(screen.redrawCalls, calls + 1) << "marked twice, redrawn once";
  screen.setScrollX(5);
  app.frame();
  EXPECT_EQ(screen.redrawCalls, calls + 2);
}

TEST(AppScreenRenderTest, AScreenThatIsNotActiveKeepsItsMark) {
  DemoApp app;
  DemoListScreen& first = app.show(20);
  app.app().setScreen(DemoListScreen::Other::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  // While it slides out it is still shown, but it is no longer the active screen.
  first.setScrollY(-100);
  const int calls = first.redrawCalls;
  const int done = first.redrawsDone;
  app.frame();
  EXPECT_EQ(first.redrawCalls, calls + 1);
  EXPECT_EQ(first.redrawsDone, done);
  EXPECT_TRUE(first.mRedrawRequired);

  // Slid out and hidden, it is not drawn at all: not even asked.
  app.step(0.4);
  ASSERT_FALSE(first.visible());
  const int hiddenCalls = first.redrawCalls;
  app.step(0.2);
  EXPECT_EQ(first.redrawCalls, hiddenCalls);

  app.app().setScreen(DemoListScreen::screenClass());
  app.frame();
  EXPECT_EQ(first.redrawsDone, done + 1);
  EXPECT_FALSE(first.mRedrawRequired);
}

TEST(AppScreenRenderTest, OnlyTheRowsInViewAreDrawn) {
  DemoApp app;
  DemoListScreen& screen = app.show(10000);
  // Row 5000 just below the header: rows 4999 (mostly under it) to 5004 reach into the 440
  // points rows are drawn into.
  screen.scrollToIndex(5000);
  screen.drawnRows.clear();
  app.frame();
  EXPECT_EQ(screen.drawnRows, (std::vector<int>{4999, 5000, 5001, 5002, 5003, 5004}));

  // At the top, row 0 starts under the header; nothing is drawn above it.
  screen.setScrollY(48);
  screen.drawnRows.clear();
  app.frame();
  EXPECT_EQ(screen.drawnRows, (std::vector<int>{0, 1, 2, 3, 4}));

  // Pulled down past the top, still only existing rows.
  screen.setScrollY(300);
  screen.drawnRows.clear();
  app.frame();
  EXPECT_EQ(screen.drawnRows, (std::vector<int>{0, 1}));

  // Gaps are holes: not drawn, not under any point.
  screen.rows[1].reset();
  screen.setScrollY(48);
  screen.drawnRows.clear();
  app.frame();
  EXPECT_EQ(screen.drawnRows, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(screen.rowAt(48 + 88 + 10), -1);
  EXPECT_EQ(screen.rowAt(48 + 176 + 10), 2);
  EXPECT_EQ(screen.rowAt(47), -1);
}

TEST(AppScreenRenderTest, AFrameCostsTheSameForTenRowsAndTenThousand) {
  std::size_t rowQuads[2], textQuads[2];
  int drawCalls[2];
  const int sizes[2] = {10, 10000};
  for (int i = 0; i < 2; ++i) {
    DemoApp app;
    DemoListScreen& screen = app.show(sizes[i]);
    screen.setScrollY(-3 * 88);
    app.frame();
    rowQuads[i] = screen.mRowLayer->numQuads();
    textQuads[i] = screen.mTextLayer->numQuads();
    drawCalls[i] = app.stage().draw(*app.frameLoop().renderer());
  }
  EXPECT_EQ(rowQuads[0], 5u * DemoListScreen::kQuadsPerRow) << "rows 3 to 7 are in view";
  EXPECT_EQ(rowQuads[1], rowQuads[0]);
  EXPECT_EQ(textQuads[1], textQuads[0]);
  EXPECT_EQ(drawCalls[1], drawCalls[0]);
  // Backgrounds, boxes and icons share the atlas: one draw call for the row layer, one for
  // the text layer, one for the header's plain quads.
  EXPECT_EQ(drawCalls[0], 3);
}

TEST(AppScreenRenderTest, FrameNowIsOneMomentPerRedraw) {
  DemoApp app;
  DemoListScreen& screen = app.show(3);
  const double first = screen.frameNow();
  EXPECT_DOUBLE_EQ(screen.frameNow(), first);
  app.step(0.2);
  EXPECT_DOUBLE_EQ(screen.frameNow(), first) << "no redraw, no new moment";
  screen.setScrollY(40);
  app.frame();
  EXPECT_DOUBLE_EQ(screen.frameNow(), app.clock().nowMs());
  EXPECT_GT(screen.frameNow(), first);
}

TEST(AppScreenRenderTest, TheDrawingHelpers) {
  DemoApp app;
  DemoListScreen& screen = app.show(0);
  screen.mRowLayer->reset();
  screen.mTextLayer->reset();

  screen.drawRectangle({10, 20, 30, 40}, 0x123456, 0.5);
  EXPECT_EQ(screen.mRowLayer->numQuads(), 1u);
  EXPECT_EQ(screen.mRowLayer->boundsIn(screen.mRowLayer.get()),
            (display::Rectangle{10, 20, 30, 40}));

  const auto bus = Root::assets->getTexture("ICON_BUS");
  ASSERT_NE(bus, nullptr);
  EXPECT_DOUBLE_EQ(screen.drawIcon("ICON_BUS", 0, 0, 64, 0xFFFFFF),
                   64 * bus->height() / bus->width())
      << "as high as the texture's proportion gives";
  EXPECT_DOUBLE_EQ(screen.drawIcon("NO_SUCH_ICON", 0, 0, 32, 0xFFFFFF), 0);
  EXPECT_EQ(screen.mRowLayer->numQuads(), 2u);

  const double width = screen.drawText("Row 12", {0, 0, 200, 88}, STYLES::FONTSIZE_NORMAL, 0xFFFFFF,
                                       display::HAlign::kRight);
  EXPECT_GT(width, 40);
  EXPECT_LT(width, 200);
  EXPECT_EQ(screen.mTextLayer->numQuads(), 5u) << "a glyph for each letter, none for the space";
  const display::Rectangle ink = screen.mTextLayer->boundsIn(screen.mTextLayer.get());
  EXPECT_NEAR(ink.right(), 200, 6) << "right-aligned in the box";
  EXPECT_GT(ink.top(), 20) << "centred in its height";
  EXPECT_LT(ink.bottom(), 68);
  EXPECT_DOUBLE_EQ(screen.drawText("", {0, 0, 200, 40}, 20, 0xFFFFFF), 0);
}

TEST(AppScreenRenderTest, ThePixelsOfRowsHeaderAndADrag) {
  DemoApp app;
  app.show(4);
  auto frame = app.screenshot();
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, 200, 20), 0x050505u) << "header";
  EXPECT_EQ(rgbAt(*frame, 200, 60), STYLES::ITEM_BACKGROUND_COLOR_ALT) << "row 0, even";
  EXPECT_EQ(rgbAt(*frame, 200, 150), STYLES::ITEM_BACKGROUND_COLOR) << "row 1, odd";
  EXPECT_EQ(rgbAt(*frame, 16, 48 + 88 + 44), STYLES::kSbstColor) << "row 1's box";
  EXPECT_EQ(rgbAt(*frame, 200, 48 + 4 * 88 + 20), STYLES::kStageColor) << "below the rows";

  // Dragged 100 points to the left, rows and header go with the finger.
  app.press({250, 300});
  app.slide({250, 300}, {150, 300}, 1);
  frame = app.screenshot();
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, 16, 48 + 88 + 44), STYLES::ITEM_BACKGROUND_COLOR)
      << "the box went with its row";
  EXPECT_EQ(rgbAt(*frame, 270, 48 + 88 + 44), STYLES::kStageColor) << "the rows left this";
  EXPECT_EQ(rgbAt(*frame, 270, 20), STYLES::kStageColor) << "and so did the header";
  EXPECT_EQ(rgbAt(*frame, 200, 20), 0x050505u);
}

}  // namespace
}  // namespace list_test
