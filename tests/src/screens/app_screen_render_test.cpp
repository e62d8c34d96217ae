// How the list screen draws: its display order and header, the redraw rule, the rows in
// view only, the row drawing helpers, and the pixels that come out of the headless renderer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "Application.h"
#include "STYLES.h"
#include "platform/display/quad.h"
#include "tests/src/screens/demo_list_screen.h"
#include "tests/src/screens/list_harness.h"

namespace list_test {
namespace {

std::uint32_t rgbAt(const platform::Bitmap& frame, int x, int y) {
  return frame.pixel(x, y) >> 8;
}

class AppScreenRenderTest : public ::testing::Test {
protected:
  ListHarness app;
};

TEST_F(AppScreenRenderTest, TheDisplayOrderAndTheHeader) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  ASSERT_EQ(screen.numChildren(), 5);
  const auto* touchArea = dynamic_cast<const display::Quad*>(screen.childAt(0));
  ASSERT_NE(touchArea, nullptr);
  EXPECT_EQ(touchArea->bounds(), (display::Rectangle{0, 0, 320, 480}));
  EXPECT_DOUBLE_EQ(touchArea->alpha(), 0);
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
}

TEST_F(AppScreenRenderTest, RowsAreDrawnIntoWholeRowsAboveTheFooter) {
  const struct {
    int stageHeight;
    double renderHeight;
  } cases[] = {{480, 440}, {640, 616}, {533, 528}, {138, 88}};
  for (const auto& c : cases) {
    ListHarness app(320, c.stageHeight);
    EXPECT_DOUBLE_EQ(app.show<DemoListScreen>().mRenderHeight, c.renderHeight) << c.stageHeight;
  }
}

TEST_F(AppScreenRenderTest, ARedrawHappensOnlyWhenMarked) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.setRows(20);
  app.frame();
  const int calls = screen.redrawCalls;
  EXPECT_FALSE(screen.mRedrawRequired);
  app.frame(10);
  EXPECT_EQ(screen.redrawCalls, calls) << "idle frames redraw nothing";

  screen.setScrollY(10);
  screen.setScrollY(0);
  app.frame(3);
  EXPECT_EQ(screen.redrawCalls, calls + 1) << "marked twice, redrawn once";
  screen.setScrollX(5);
  app.frame();
  EXPECT_EQ(screen.redrawCalls, calls + 2);
}

TEST_F(AppScreenRenderTest, AScreenThatIsNotActiveKeepsItsMark) {
  DemoListScreen& first = app.show<DemoListScreen>();
  first.setRows(20);
  app.frame();
  Application::instance().setScreen(DemoListScreen::Other::screenClass(),
                                    Screen::TRANSIT_SLIDE_FROM_RIGHT);
  // While it slides out it is still drawn, but it is no longer the active screen.
  first.setScrollY(-100);
  const int done = first.redrawsDone;
  app.frame();
  EXPECT_GT(first.redrawCalls, 0);
  EXPECT_EQ(first.redrawsDone, done);
  EXPECT_TRUE(first.mRedrawRequired);

  app.wait(0.4);
  Application::instance().setScreen(DemoListScreen::screenClass());
  app.frame();
  EXPECT_EQ(first.redrawsDone, done + 1);
  EXPECT_FALSE(first.mRedrawRequired);
}

TEST_F(AppScreenRenderTest, OnlyTheRowsInViewAreDrawn) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.setRows(10000);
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

  // Null records are holes: not drawn, not tapped.
  screen.mListData[1] = nullptr;
  screen.setScrollY(48);
  screen.drawnRows.clear();
  app.frame();
  EXPECT_EQ(screen.drawnRows, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(screen.rowAt(48 + 88 + 10), -1);
  EXPECT_EQ(screen.rowAt(48 + 176 + 10), 2);
}

TEST_F(AppScreenRenderTest, AFrameCostsTheSameForTenRowsAndTenThousand) {
  std::size_t rowQuads[2], textQuads[2];
  int drawCalls[2];
  const int sizes[2] = {10, 10000};
  for (int i = 0; i < 2; ++i) {
    ListHarness app;
    DemoListScreen& screen = app.show<DemoListScreen>();
    screen.setRows(sizes[i]);
    screen.setScrollY(-3 * 88);
    app.frame();
    rowQuads[i] = screen.mRowLayer->numQuads();
    textQuads[i] = screen.mTextLayer->numQuads();
    drawCalls[i] = app.draw();
  }
  EXPECT_EQ(rowQuads[0], 10u) << "five rows in view, a background and an icon each";
  EXPECT_EQ(rowQuads[1], rowQuads[0]);
  EXPECT_EQ(textQuads[1], textQuads[0]);
  EXPECT_EQ(drawCalls[1], drawCalls[0]);
  // Row backgrounds and icons share the atlas: one draw call for the row layer, one for
  // the text layer, and the header's plain quads.
  EXPECT_LE(drawCalls[0], 4);
}

TEST_F(AppScreenRenderTest, FrameNowIsOneMomentPerRedraw) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.setRows(3);
  app.frame();
  const double first = screen.frameNow();
  EXPECT_DOUBLE_EQ(screen.frameNow(), first);
  app.frame(5);
  EXPECT_DOUBLE_EQ(screen.frameNow(), first) << "no redraw, no new moment";
  screen.setScrollY(40);
  app.frame();
  EXPECT_DOUBLE_EQ(screen.frameNow(), app.clock().nowMs());
  EXPECT_GT(screen.frameNow(), first);
}

TEST_F(AppScreenRenderTest, TheDrawingHelpers) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.mRowLayer->reset();
  screen.mTextLayer->reset();
  // ICON_HALF is 16 x 8: at 32 wide it is 16 high.
  EXPECT_DOUBLE_EQ(screen.drawIcon("ICON_HALF", 0, 0, 32, 0xFFFFFF), 16);
  EXPECT_DOUBLE_EQ(screen.drawIcon("NO_SUCH_ICON", 0, 0, 32, 0xFFFFFF), 0);
  EXPECT_EQ(screen.mRowLayer->numQuads(), 1u);
  screen.drawRectangle({10, 20, 30, 40}, 0x123456, 0.5);
  EXPECT_EQ(screen.mRowLayer->numQuads(), 2u);
  EXPECT_EQ(screen.mRowLayer->boundsIn(screen.mRowLayer.get()), (display::Rectangle{0, 0, 40, 60}));

  // The test font: letters advance 10 points at its own size of 20.
  EXPECT_DOUBLE_EQ(screen.drawText("ABC", {0, 0, 200, 40}, 20, 0xFFFFFF), 30);
  EXPECT_EQ(screen.mTextLayer->numQuads(), 3u);
  EXPECT_DOUBLE_EQ(screen.drawText("", {0, 0, 200, 40}, 20, 0xFFFFFF), 0);
}

TEST_F(AppScreenRenderTest, ThePixelsOfRowsHeaderAndADrag) {
  DemoListScreen& screen = app.show<DemoListScreen>();
  screen.setRows(4);
  app.frame();
  ASSERT_NE(app.loop().renderer(), nullptr);
  auto frame = app.loop().renderer()->readPixels();
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, 300, 20), 0x050505u) << "header";
  EXPECT_EQ(rgbAt(*frame, 300, 60), STYLES::ITEM_BACKGROUND_COLOR_ALT) << "row 0, even";
  EXPECT_EQ(rgbAt(*frame, 300, 150), STYLES::ITEM_BACKGROUND_COLOR) << "row 1, odd";
  EXPECT_EQ(rgbAt(*frame, 15, 48 + 88 + 44), STYLES::kMainTextColor) << "row 1's icon";
  EXPECT_EQ(rgbAt(*frame, 300, 48 + 4 * 88 + 20), STYLES::kStageColor) << "below the rows";

  // Dragged 100 points to the left, rows and header go with the finger.
  app.drag({250, 300}, {150, 300}, 1000, /*lift=*/false);
  frame = app.loop().renderer()->readPixels();
  ASSERT_TRUE(frame);
  EXPECT_EQ(rgbAt(*frame, 15, 48 + 88 + 44), STYLES::ITEM_BACKGROUND_COLOR)
      << "the icon went with its row";
  EXPECT_EQ(rgbAt(*frame, 270, 48 + 88 + 44), STYLES::kStageColor) << "the rows left this";
  EXPECT_EQ(rgbAt(*frame, 270, 20), STYLES::kStageColor) << "and the header";
  EXPECT_EQ(rgbAt(*frame, 200, 20), 0x050505u);
}

}  // namespace
}  // namespace list_test
