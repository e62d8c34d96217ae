#pragma once
// The first screen and the hub of the ring: the rail stations and bus stops within 500 m of
// the device, bookmarked stops first, then nearest first, each stop with its code, name,
// road, distance and the services calling there. The header shows "Near By" and the street
// address of the position.
//
// A tap opens a stop's arrivals or a station's rail map, a hold shows a stop on the map,
// pulling down looks again, and swipes lead to the neighbouring screens. When the screen is
// still busy 3 s after it was shown, or 3 s after it found nothing, it moves on by itself to
// the bookmarks or the search screen.
//
// Looking again is throttled: on every activation and every return to the foreground the
// position is checked only when the last check is 20 minutes old, or 2 minutes old when it
// ended without a position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "platform/display/text_format.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;

namespace platform::display {
class Image;
class Sprite;
class TextField;
}  // namespace platform::display

class NearByListScreen : public AppScreen {
public:
  static constexpr std::string_view LOCATION_ERROR = "Unable to determine location";
  static constexpr std::string_view CHECKING_LOCATION = "Checking location ...";
  static constexpr std::string_view NOTHING_FOUND = "No bus stop found";
  static constexpr std::string_view DATABASE_ERROR = "database error - please notify developer";

  // Half the side of the box searched around the position, in degrees.
  static constexpr double SEARCH_BOX = 0.003549;
  // Rows farther than this, in metres, are not listed.
  static constexpr int MAX_DISTANCE = 500;

  static const ScreenClass& screenClass();

  NearByListScreen();
  ~NearByListScreen() override;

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

  // Marks the screen for redraw: the handler of "BUS_INFO_UPDATE" and the callback of the
  // service-list queries.
  void onSQLResult(const nlohmann::json& ignored = {});

  // The distance as a row shows it: "499m", "1.25km"; empty outside 0 to 99,000 m.
  static std::string distanceText(double metres);

  // A row: a rail station or a bus stop, with its DISTANCE in whole metres.
  using Row = std::variant<records::Stop, records::Station>;
  // The rows, for those who look from outside (tests, scripted runs).
  const std::vector<Row>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // The record's row, with DISTANCE a whole number.
  nlohmann::json dumpRow(int index) const override;
  // When the latest location check started (device clock, ms); 0 before the first.
  double lastCheck() const { return lastLocationCheck; }

protected:
  // Scrolling ends with the visit: a search that ends after the rider left arms no clamp.
  platform::display::AnimationId startScrollTween(platform::display::Tween tween) override;
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  // The check throttle, on every activation and every return to the foreground.
  void resumeFromSleep();
  void checkLocation(bool reset);
  void onLocation(const nlohmann::json& result);
  // The stations in the box around the position, then the stops.
  void getNearBy();
  void onStations(const nlohmann::json& result);
  void onStops(const nlohmann::json& result);
  // Distances, the 500 m cut, bookmarked stops first, then nearest first.
  void updateList();
  // The address is asked for at a first position and again once the position is
  // kAddressMoveMetres from where it was last asked for.
  bool addressIsDue() const;
  void requestAddress();

  // After 3 s, to the bookmarks screen when a stop is bookmarked, else to the search screen;
  // `onlyWhenBusy` moves on only while the spinner or the status text shows.
  void startAutoSwipe(bool onlyWhenBusy, int searchTransition);
  void cancelAutoSwipe();

  void showBusy(bool shown);
  // The spinner's turning, for this visit.
  void spinBusy();
  void showError(bool shown);
  bool busyShown() const;
  void setStatus(std::string_view text);
  void showStatus(bool shown);
  void removeSwipeHint();
  std::shared_ptr<platform::display::Sprite> makeSwipeHint() const;

  // One line of text in its box, shrunk when wider than the box.
  double drawFitted(std::string_view value, const platform::display::Rectangle& box, double size,
                    std::uint32_t color, platform::display::HAlign align,
                    platform::display::VAlign vAlign);
  // One line of text at the top left of its box, cut with "…" when wider than the box.
  double drawLine(std::string_view value, const platform::display::Rectangle& box, double size,
                  std::uint32_t color);
  void drawStopRow(const records::Stop& stop, const platform::display::Rectangle& rect);

  // The latest search's stations, kept until its stops arrive.
  std::vector<records::Station> mMRTStations;
  std::vector<Row> mListData;
  // Where the address was last asked for (latitude, longitude).
  std::optional<std::pair<double, double>> mAddressAskedAt;
  double lastLocationCheck = 0;
  bool checkingLocation = false;
  platform::display::AnimationId mDelayAutoSwipe = platform::display::kNoAnimation;

  std::shared_ptr<platform::display::TextField> mBusyStatusText;
  std::shared_ptr<platform::display::Image> mBusyIcon;
  std::shared_ptr<platform::display::Image> mErrorIcon;
  std::shared_ptr<ImageButton> mHeaderButton;
  std::shared_ptr<ImageButton> mSettingsButton;
  std::shared_ptr<platform::display::Sprite> mSwipeHint;

  // What the current visit scheduled; exit() cancels it. Results that come after the rider
  // left fill the rows for the next visit and arm nothing.
  ScreenVisit mVisit;
};
