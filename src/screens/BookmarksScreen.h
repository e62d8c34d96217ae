#pragma once
// What the rider bookmarked, in one of two lists that a pull-down switches between: the
// bookmarked services, each with the stop it was bookmarked at, in service-number order; or
// the bookmarked stops, nearest first, each with the services calling there and how far it
// is. A tap opens a service's route or a stop's arrivals, a hold shows the stop on the map.
// The armed arrival alerts head either list; a tap on one cancels it.
// In the ring, the rail station screen lies to its left and the Nearby screen to its right.
//
// The list is rebuilt every time the screen is shown and on the pull-down, so bookmarks
// changed elsewhere show on the next visit; stop records and services that arrive later only
// redraw it. Which list shows is kept between visits.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;

namespace platform::display {
class TextField;
}

class BookmarksScreen : public AppScreen {
public:
  static constexpr std::string_view NO_SERVICES = "No bookmarked bus services";
  static constexpr std::string_view NO_STOPS = "No bookmarked bus stops";
  // The header's name of the list shown.
  static constexpr std::string_view SERVICES_LIST_NAME = "Bus services";
  static constexpr std::string_view STOPS_LIST_NAME = "Bus stops";
  static constexpr std::string_view HOW_TO_BOOKMARK =
      "Tap a service's number on a bus stop to bookmark it";
  static constexpr std::string_view ALERT_CANCEL_HINT = "Tap to cancel the alert";

  static const ScreenClass& screenClass();

  BookmarksScreen();
  ~BookmarksScreen() override;

  void createScreen() override;
  void stageResized() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureTapAndHold(int itemIndex) override;
  bool onGesturePullDownAndRelease() override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  // The distance text of a stop row: "250m", "1.25km"; "Far" outside 0 to 99,000 m.
  static std::string distanceText(double metres);

  // Which list shows: the stops (true) or the services (false).
  bool showingBusStops() const { return mShowingBusStops; }
  // An armed arrival alert: rows that head either list. ALERT is its lead in minutes.
  struct AlertRow {
    int ALERT = 0;
    std::string SVC_NUM{};
    std::string BS_CODE{};
    bool operator==(const AlertRow&) const = default;
  };
  // A bookmarked stop, with its distance from the device once both positions are known (NaN
  // where the stop's is not).
  struct StopRow {
    std::string BS_CODE{};
    std::optional<double> distance{};
  };
  // A row: an alert, a stop of the stops list, a service of the services list.
  using Row = std::variant<AlertRow, StopRow, records::StopService>;

  // The rows, for those who look from outside (tests, scripted runs).
  const std::vector<Row>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // {"ALERT", "BS_CODE", "SVC_NUM"}; {"BS_CODE", "distance"}; the service's record.
  nlohmann::json dumpRow(int index) const override;

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  void updateList();
  void updateStopsList();
  void updateServicesList();
  void showEmptyState();
  // Stops what this screen scheduled: scroll and header animations, the hold timer.
  void cancelScheduled();

  void drawStopRow(const StopRow& item, const platform::display::Rectangle& rect);
  void drawServiceRow(const records::StopService& item, const platform::display::Rectangle& rect);
  void drawAlertRow(const AlertRow& item, const platform::display::Rectangle& rect);
  // One line of text in its box, shrunk when wider than the box.
  void drawFitted(std::string_view text, const platform::display::Rectangle& box, double size,
                  std::uint32_t color, platform::display::HAlign align);

  bool mShowingBusStops = false;
  std::vector<Row> mListData;
  std::shared_ptr<ImageButton> mHeaderButton;
  std::shared_ptr<ImageButton> mSettingsButton;
  std::shared_ptr<platform::display::TextField> mEmptyText;
  std::shared_ptr<platform::display::TextField> mEmptyHint;
  // What the current visit scheduled and asked for; exit() ends it.
  ScreenVisit mVisit;
};
