#pragma once
// The About page: the dates of the data in use (bus snapshot, rail network, fare tables) and
// the attribution of every source, one entry a row, scrolling like any list. Opened from the
// settings screen's "About" row with HISTORY set to it, where swiping right, the header and
// Back return.

#include <memory>
#include <string_view>

#include "core/About.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;

class AboutScreen : public AppScreen {
public:
  static constexpr std::string_view TITLE = "About";

  static const ScreenClass& screenClass();

  AboutScreen();
  ~AboutScreen() override;

  void createScreen() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  bool onGestureSwipeRight() override;

  // The entries as shown, for tests and the screen dump.
  const std::vector<AboutEntry>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // {"TEXT", "TITLE"}.
  nlohmann::json dumpRow(int index) const override;
  // What the page states today.
  static AboutDates currentDates();

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  void goBack();
  void fillList();

  std::vector<AboutEntry> mListData;
  std::shared_ptr<ImageButton> mHeaderButton;
  ScreenVisit mVisit;
};
