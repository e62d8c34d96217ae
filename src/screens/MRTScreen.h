#pragma once
// The rail station screen of the ring: every MRT and LRT station, by name or grouped by
// line, over the schematic rail map. Tapping a station opens the map with it as the start of
// a journey. Other screens open it with DATA = a records::Station and HISTORY = their
// class: the map then shows at once, and closing it returns to them without a slide.
//
// Two modes: the list (map hidden, gear in the header) and the map (map shown, a close mark
// in the header, list touches off, so the header's buttons and Back are the way out).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;
class MRTMap;

namespace platform::display {
class Event;
}

class MRTScreen : public AppScreen {
public:
  static const ScreenClass& screenClass();

  // The line groups of the by-line list, in the order they are listed.
  static constexpr std::string_view LINE_ORDER[] = {"CC", "CE", "DT", "EW", "CG", "NE", "NS",
                                                    "TE", "BP", "SE", "SW", "PE", "PW"};

  MRTScreen();
  ~MRTScreen() override;

  void createScreen() override;
  void stageResized() override;
  void restart() override;
  void exit() override;
  void update(double dt) override;
  void redraw() override;

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureTapAndHold(int itemIndex) override;
  bool onGesturePullDownAndRelease() override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  // Makes the list the one of the current sort (by name, or by lines built on first use).
  void updateList();

  // A row of the list: a station (STN_CODE, STN_NAME as MRT_STATIONS holds them), and in the
  // by-line list the number of the code it is listed under (STN_SEQ).
  struct Row {
    std::string STN_CODE{};
    std::optional<std::string> STN_NAME{};
    std::optional<int> STN_SEQ{};
    bool operator==(const Row&) const = default;
  };
  using Group = std::map<std::string, std::vector<Row>, std::less<>>;

  // The by-line rows of a by-name list: for each station and each of its codes on a listed
  // line, a row with that code first ("NE6/NS24/CC1"), its number as STN_SEQ, grouped by
  // line in LINE_ORDER and numbered within each line.
  static Group groupByLines(const std::vector<Row>& byName);
  static std::vector<Row> joinGroups(const Group& groups);

  // Whether the map is shown over the list.
  bool mapShown() const { return mMapShown; }
  // The two letters of the line a row is listed under (its first code's); empty for none.
  std::string lineOfRow(int index) const;
  const std::vector<Row>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // {"STN_CODE", "STN_NAME"} (null for a station without a name), and "STN_SEQ" by line.
  nlohmann::json dumpRow(int index) const override;

  // The stations as read from the database, sorted by name.
  std::vector<Row> stationList;
  bool mSortByLines = false;
  // The map stands beside the list (placeMap).
  bool mMapBeside = false;
  // Built on the first switch to the by-line list, then kept.
  std::optional<Group> stations_by_lines;
  std::shared_ptr<MRTMap> mMRTMap;
  std::shared_ptr<ImageButton> settingsButton;

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  void onStations(const nlohmann::json& result);
  // The station of DATA, when it names one.
  std::optional<std::string> chosenStation() const;
  void openMapAt(const std::string& code);
  // The map over the list: touches to the map, the close mark in the header.
  void showMap(const std::string& code);
  // The same with the journey the map holds.
  void showMapKeepingJourney();
  // The journey as a door-to-door trip; Back from the trip comes back to this map.
  void openTrip(const std::string& start, const std::string& end);
  // By line, the header's subtitle names the line of the row at the list's top.
  void showLineHeading();
  // Back to the list, or to HISTORY without a slide.
  void closeMap();
  // The map hidden and the header as in list mode, staying on this screen.
  void leaveMapMode();
  void cancelRelisten();
  // In a wide window, the map stands beside the list, in the pane to its right, while that
  // pane is free; the list keeps its touches then. Otherwise it lies over the list.
  void placeMap();
  void onHeaderPressed();
  void onSettingsPressed();
  void onKey(platform::display::Event& event);
  void setPullDownTexts();

  std::shared_ptr<ImageButton> mHeaderButton;
  bool mMapShown = false;
  // The list's touches coming back after the map closed.
  platform::display::AnimationId mRelisten = platform::display::kNoAnimation;
  bool mStationsRead = false;
  std::vector<Row> mListData;
  // Left for the journey's trip: the way back shows the map again, with this HISTORY.
  bool mLeftForTrip = false;
  ScreenClass mHistoryBeforeTrip;
  // What the current visit scheduled; exit() cancels it.
  ScreenVisit mVisit;
};
