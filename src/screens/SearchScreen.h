#pragma once
// The search screen of the ring, between Nearby and the rail station screen: the rider types
// a bus service number (1 to 3 digits), a bus stop code (4 or 5) or a postal code (6) on the
// screen's keypad, or picks a landmark from lists ("*"), and gets the services, the stops, or
// the stations and stops around that place.
//
// The keypad lies in the background layer, so it scrolls with the list; it shows while the
// list is empty and hides while results show. Pulling the results down, or Back, brings it
// back. On a desktop, digits, Backspace and Enter typed in the window press its keys.
//
// Leaving the screen cancels what it scheduled; a database result or geocoder answer that
// comes after the rider left only fills the caches (the postal-code table, the list of
// postal codes the geocoder does not know), it does not touch the screen.
//
// Sources: SearchScreen.cpp (frame, panel, keys, life cycle), SearchQueries.cpp (the
// searches), SearchRows.cpp (drawing rows, gestures).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "platform/display/text_format.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;

namespace platform::display {
class Event;
class Image;
class Quad;
class Sprite;
class TextField;
}  // namespace platform::display

class SearchScreen : public AppScreen {
public:
  static constexpr std::string_view SEARCH_HINT_TEXT =
      "Enter bus number, bus stop code or postal code";
  static constexpr std::string_view PULL_DOWN_TEXT = "Pull down to search...";
  static constexpr std::string_view PULL_DOWN_CONFIRM_TEXT = "Release to search...";
  static constexpr std::string_view MAXIMUM_DIGITS_TEXT = "Enter maximum 6 digits";
  static constexpr std::string_view NO_MATCH_TEXT = "No match found";
  static constexpr std::string_view INVALID_POSTAL_CODE_TEXT = "Invalid Postal Code";
  static constexpr std::string_view OFFLINE_TEXT = "Are you offline?";
  static constexpr std::string_view NO_BUS_STOP_TEXT = "No bus stop found";
  // The action that plans a door-to-door trip from the device's position to a result: the
  // header's button for the place of a position search, and each stop's and station's row.
  static constexpr std::string_view TRIP_FROM_HERE = "Trip from here";
  static constexpr std::string_view kTripButtonName = "Trip from here";

  // Half sides of the boxes searched around a position, in degrees.
  static constexpr double STATION_BOX = 0.007;
  static constexpr double STOP_BOX = 0.003549;
  static constexpr double WIDER_STOP_BOX = 0.006;

  // Names of display parts, for drivers and tests.
  static constexpr std::string_view kPanelName = "SearchScreen.panel";
  static constexpr std::string_view kBusyName = "SearchScreen.busy";
  static constexpr std::string_view kDigitsName = "SearchScreen.digits";
  static constexpr std::string_view kHintName = "SearchScreen.hint";
  // A key's face (backspace: its picture) is named this followed by the key's name
  // ("SearchScreen.key.ok"); its invisible button lies over it.
  static constexpr std::string_view kKeyNamePrefix = "SearchScreen.key.";

  // Postal codes the geocoder did not find in this run; never cleared.
  static std::vector<std::string> invalid_postal_codes;

  static const ScreenClass& screenClass();
  // Test-only: forgets the run's invalid postal codes.
  static void resetForTesting();

  SearchScreen();
  ~SearchScreen() override;

  void createScreen() override;
  void stageResized() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  void showSearchPanel(bool animated);
  void hideSearchPanel();
  bool panelShown() const;

  // A key of the keypad by name: "0" to "9", "delete", "ok", "*".
  void keyAction(std::string_view key);

  // The searches.
  void searchBusRoutes(const std::string& digits);
  void searchBusStops(const std::string& digits);
  void searchByPostalCode(const std::string& code,
                          const std::optional<std::string>& landmark = std::nullopt);
  void showLandmarks(const std::optional<std::string>& category = std::nullopt);

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureTapAndHold(int itemIndex) override;
  bool onGesturePullDownAndRelease() override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  // Marks the list for redraw: the handler of "BUS_INFO_UPDATE" and of the services queries.
  void onSQLResult(const nlohmann::json& ignored = {});

  // A category of the landmark list's first level.
  struct LandmarkCategory {
    std::string CAT{};
    bool operator==(const LandmarkCategory&) const = default;
  };
  // A row: a stop or a station found (with its DISTANCE in whole metres from a searched
  // place), a service found by its number, a landmark category or a landmark.
  using Row = std::variant<records::Stop, records::Station, records::StopService, records::Landmark,
                           LandmarkCategory>;

  // For those who look from outside (tests, scripted runs).
  const std::vector<Row>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // The record's row; DISTANCE a whole number.
  nlohmann::json dumpRow(int index) const override;
  const std::string& typedDigits() const { return mSearchText; }
  std::string hint() const;
  std::string title() const;
  std::string subtitle() const;
  std::string headerIcon() const { return mHeaderIconName; }
  const std::optional<std::string>& searchAddress() const { return _searchAddress; }
  bool showingLandmarks() const { return _showingLandmarks; }

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  struct Key {
    std::string name;
    std::shared_ptr<platform::display::Quad> face;      // null for backspace
    std::shared_ptr<platform::display::Image> picture;  // backspace only
    std::shared_ptr<ImageButton> button;
  };

  // Display parts.
  void buildHeader();
  void buildPullDownHint();
  void buildPanel();
  void addKey(const std::string& name, const std::string& labelText,
              const platform::display::Rectangle& box);
  void pressKey(Key& key, bool down);

  void onKeyDown(platform::display::Event& event);
  void setHeaderIcon(std::string_view textureName);
  void setTitle(std::string_view text);
  void setSubtitle(std::string_view text);
  void setHint(std::string_view text);
  void setTitleFromDigits();
  void setSearchText(std::string digits);
  void emptyList();
  void showBusy(bool shown);
  void animateScroll(double target, double seconds);

  // The searches' steps.
  void onBusRoutes(const nlohmann::json& result);
  void onBusStops(const nlohmann::json& result);
  void onPostalCode(const std::string& code, const nlohmann::json& result);
  void askGeocoder(const std::string& code);
  void listenToGeocoder();
  void onAddressLocation(const std::string& levelText);
  void onAddressNotFound();
  void onLocationError();
  // Which code a geocoder answer belongs to, and whether the screen may show it; false when
  // the answer cannot be told apart from another one in flight.
  bool takeGeocoderAnswer(std::string& code, bool& current);
  void getNearBy();
  void onStations(const nlohmann::json& result);
  void getBusStops(double halfSize);
  void onBusStopsAround(double halfSize, const nlohmann::json& result);
  void updateList();
  void onLandmarks(const nlohmann::json& result);

  // A statement callback that runs only while the search that issued it is the latest one
  // and the rider has not left since.
  std::function<void(const nlohmann::json&)> current(
      std::function<void(const nlohmann::json&)> callback);

  // Rows.
  void drawLandmarkRow(int index, std::string_view name, const platform::display::Rectangle& rect);
  void drawStopRow(int index, const records::Stop& stop, const platform::display::Rectangle& rect);
  void drawServiceRow(int index, const records::StopService& service,
                      const platform::display::Rectangle& rect);
  void drawDistance(const Row& row, const platform::display::Rectangle& rect);
  // The trip mark at a stop's or station's row end, and whether a tap at x, y of the row
  // (row layer space, y from the row's top) falls on it.
  void drawTripMark(const platform::display::Rectangle& rect);
  static bool onTripMark(double tapX, double rowY);
  // "Trip from here": the trip screen from the device's position to `place`.
  void tripFromHere(const records::TripEnd& place);
  // To the place of the position search shown.
  void tripToSearchedPlace();
  // The header's trip button shows while a position search's results do.
  void updateTripButton();
  // One line at the top of its box, cut with "…" when wider than the box.
  double drawLine(std::string_view value, const platform::display::Rectangle& box, double size,
                  std::uint32_t color,
                  platform::display::HAlign align = platform::display::HAlign::kLeft,
                  double alpha = 1.0);
  // A label centred in its box, shrunk when wider than the box.
  double drawLabel(std::string_view value, const platform::display::Rectangle& box, double size,
                   std::uint32_t color = STYLES::kMainTextColor);

  std::shared_ptr<platform::display::Sprite> mSearchPanel;
  std::string mSearchText;
  std::shared_ptr<platform::display::TextField> mSearchTextField;
  std::shared_ptr<platform::display::TextField> mSearchHintText;
  std::shared_ptr<platform::display::Image> mBusyIndicator;
  std::shared_ptr<ImageButton> mHeaderButton;
  std::shared_ptr<ImageButton> mSettingsButton;
  std::shared_ptr<ImageButton> mTripButton;
  std::vector<Key> mKeys;
  std::string mHeaderIconName;

  std::optional<std::string> _searchAddress;
  double _searchLatitude = 0;
  double _searchLongitude = 0;
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the system's own name, kept as written.
  std::vector<records::Station> _MRTStationsFound;
  std::vector<Row> mListData;
  bool _showingLandmarks = false;

  // The geocoder: the latest code asked, how many requests are unanswered, and the search
  // count when it was asked (a later search takes the screen over).
  std::string mGeocoderCode;
  int mGeocoderPending = 0;
  std::uint64_t mGeocoderSearch = 0;
  std::uint64_t mSearchCount = 0;
  bool mListeningToGeocoder = false;

  platform::display::AnimationId mBannerCall = platform::display::kNoAnimation;
  bool mActive = false;
  // The current visit: its delayed calls and the callbacks it handed out end with it; the
  // geocoder listeners last for the screen's life.
  ScreenVisit mVisit;
};
