#pragma once
// A small list screen for the tests: rows of numbered records ({"NUMBER": i}), each drawn
// as its alternating background, a box, a bus icon and "Row i". It logs every gesture hook and
// redraw, answers the hooks as told, and exposes the list state to the tests.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "STYLES.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"

namespace list_test {

class DemoListScreen : public AppScreen {
public:
  static const ScreenClass& screenClass() {
    static const ScreenClass kClass = ScreenClass::of<DemoListScreen>("list_test::DemoListScreen");
    return kClass;
  }
  // A second class of the same kind, to have somewhere to go and come back from.
  class Other;

  void setRows(int count) {
    rows.clear();
    for (int i = 0; i < count; ++i) rows.emplace_back(i);
    mRedrawRequired = true;
  }
  // The rows: each its number; none for a gap.
  std::vector<std::optional<int>> rows;
  int rowCount() const override { return static_cast<int>(rows.size()); }
  bool rowHolds(int index) const override {
    return rows[static_cast<std::size_t>(index)].has_value();
  }
  nlohmann::json dumpRow(int index) const override {
    const std::optional<int>& row = rows[static_cast<std::size_t>(index)];
    return row ? nlohmann::json{{"NUMBER", *row}} : nlohmann::json(nullptr);
  }
  // Rows drawn into the row layer each: background, box, icon.
  static constexpr int kQuadsPerRow = 3;

  void restart() override {
    listenForTouches();
    listenForKeys();
  }
  void exit() override {
    stopListeningForTouches();
    if (!keepKeysOnExit) stopListeningForKeys();
  }

  void redraw() override {
    ++redrawCalls;
    if (renderList()) ++redrawsDone;
  }

  // A row: its background, a box, an icon and its number.
  void renderRow(int index, const platform::display::Rectangle& rect) override {
    drawnRows.push_back(index);
    drawItemBackground(index, rect);
    drawRectangle({8, rect.y + 36, 16, 16}, STYLES::kSbstColor);
    drawIcon("ICON_BUS", 280, rect.y + 28, 32, STYLES::kMainTextColor);
    drawText("Row " + std::to_string(rows[static_cast<std::size_t>(index)].value_or(-1)),
             {40, rect.y, 230, rect.height}, STYLES::FONTSIZE_TINY, STYLES::kMainTextColor);
  }

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override {
    log.push_back("tap " + std::to_string(itemIndex));
    lastTap = {tapX, tapY};
    return false;
  }
  bool onGestureTapAndHold(int itemIndex) override {
    log.push_back("hold " + std::to_string(itemIndex));
    return false;
  }
  bool onGesturePullDownAndRelease() override {
    log.push_back("pull");
    return pullDownResult;
  }
  bool onGestureSwipeRight() override {
    log.push_back("swipe right");
    return swipeResult;
  }
  bool onGestureSwipeLeft() override {
    log.push_back("swipe left");
    return swipeResult;
  }

  // The pull-down text and arrow above row 0, in the background layer.
  void addPullDown() {
    mPullDownText = std::make_shared<platform::display::TextField>(
        200, 40, mPullDownMessage, "font", STYLES::FONTSIZE_TINY, STYLES::kSecondaryTextColor);
    mPullDownText->setY(-60);
    mBackgroundLayer->addChild(mPullDownText);
    auto arrow = std::make_shared<platform::display::Sprite>();
    arrow->setPosition(260, -40);
    mPullDownArrow = arrow;
    mBackgroundLayer->addChild(arrow);
  }

  std::vector<std::string> takeLog() { return std::exchange(log, {}); }

  using AppScreen::contentHeight;
  using AppScreen::drawIcon;
  using AppScreen::drawRectangle;
  using AppScreen::drawText;
  using AppScreen::isScrolling;
  using AppScreen::listenForKeys;
  using AppScreen::listenForTouches;
  using AppScreen::mAlwaysShowHeader;
  using AppScreen::mBackgroundLayer;
  using AppScreen::mCover;
  using AppScreen::mHeader;
  using AppScreen::mPullDownArrow;
  using AppScreen::mPullDownMessage;
  using AppScreen::mPullDownReleaseMessage;
  using AppScreen::mPullDownText;
  using AppScreen::mRedrawRequired;
  using AppScreen::mRenderHeight;
  using AppScreen::mRowLayer;
  using AppScreen::mTextLayer;
  using AppScreen::rowAt;

  // Leaves the key listener to Back itself to remove.
  bool keepKeysOnExit = false;
  bool pullDownResult = false;
  bool swipeResult = false;
  std::vector<std::string> log;
  std::pair<double, double> lastTap{-1, -1};
  std::vector<int> drawnRows;
  int redrawCalls = 0;
  int redrawsDone = 0;
};

class DemoListScreen::Other : public DemoListScreen {
public:
  static const ScreenClass& screenClass() {
    static const ScreenClass kClass =
        ScreenClass::of<DemoListScreen::Other>("list_test::DemoListScreen::Other");
    return kClass;
  }
};

}  // namespace list_test
