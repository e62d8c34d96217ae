#pragma once
// Door-to-door trips: the best options from one place to another by bus, rail and short
// walks, each with its total minutes, when to leave, its transfers and its fare; tapping an
// option lists its legs (walk, bus 7 from stop A to stop B, a rail line from station to
// station), and a bus leg opens that service's route screen at the boarding stop, with its
// live arrivals. Its number box bookmarks the service at that stop, as on the bus stop screen.
//
// Opened with "DATA" = {"FROM": place or absent for the device's position, "TO": place} and
// "HISTORY" = the screen to go back to, where a place is {"LATITUDE", "LONGITUDE", "CODE",
// "NAME"} (TripRecords.h). A place without a position is looked up by its code: a bus stop's
// or a station's. Back and a right swipe close an option's legs first, then return to HISTORY.
//
// The planner's tables are read once, on the first visit; a visit that ends before they are
// in leaves them for the next one. Planning itself takes milliseconds and runs on the spot.
// Coming back from a leg's route screen shows the same trip as it was left.
//
// Sources: TripScreen.cpp (frame, life cycle, planning), TripRows.cpp (rows and gestures).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/trip/TripPlan.h"
#include "platform/display/geometry.h"
#include "screens/AppScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"
#include "screens/TripRecords.h"

class ImageButton;

namespace platform::display {
class TextField;
}

class TripScreen : public AppScreen {
public:
  static constexpr std::string_view PLANNING_TEXT = "Planning your trip...";
  static constexpr std::string_view NOT_FOUND_TEXT = "No trip found within 5 transfers and 2 hours";
  static constexpr std::string_view OUTSIDE_TEXT = "Your position is outside Singapore";
  static constexpr std::string_view PLACE_OUTSIDE_TEXT = "This place is outside Singapore";
  static constexpr std::string_view NO_LOCATION_TEXT = "Unable to determine location";
  static constexpr std::string_view NO_PLACE_TEXT = "Unable to find this place";
  static constexpr std::string_view NOT_READY_TEXT = "Trip planner unavailable";
  static constexpr std::string_view YOUR_POSITION = "your position";

  // The width of a leg's mode box at the row's left; a tap there on a bus leg bookmarks it.
  static constexpr double MODE_BOX_WIDTH = 60;

  using Planner = std::function<TripResult(const TripQuery&)>;

  static const ScreenClass& screenClass();

  TripScreen();
  ~TripScreen() override;

  void createScreen() override;
  void stageResized() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override { return false; }

  // The planner asked from now on, in place of the one read from the database (tests).
  void usePlanner(Planner planner);

  // For those who look from outside (tests, scripted runs).
  // A row: an option, or a leg of the option shown.
  using Row = std::variant<trip_records::Option, trip_records::Leg>;
  const std::vector<Row>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  // The option's or the leg's record (TripRecords.h).
  nlohmann::json dumpRow(int index) const override;
  // Every option of the trip shown; empty before a plan or without options.
  const std::vector<trip_records::Option>& options() const { return mOptions; }
  // The option whose legs are listed; none while the options are.
  std::optional<std::size_t> shownOption() const { return mShownOption; }
  // The status line shown, or empty; the header's texts.
  std::string status() const;
  std::string title() const;
  std::string subtitle() const;
  // The moment the trip shown was planned for (device clock, ms).
  double plannedAt() const { return mPlannedAt; }

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

private:
  // What the rider sees for a trip's end: its name, or "your position".
  static std::string placeName(const std::optional<TripPlace>& place, bool device);
  // What a leg row calls the code it starts or ends at: the name the planner gave, or the
  // trip's end's, or a stop's by its record, or the code itself.
  std::string endName(const std::string& code, const std::string& name) const;

  // Life cycle and planning (TripScreen.cpp).
  void goBack();
  void setStatus(std::string_view text);
  void setTitles();
  // The ends resolved (positions looked up where missing), then the plan.
  void resolveEnds();
  void resolvePlace(const nlohmann::json& record,
                    const std::function<void(std::optional<TripPlace>)>& done);
  void planWhenReady();
  void plan();
  void showOptions();
  void showLegs(std::size_t option);
  // The services at each bus leg's boarding stop, for its colour, bookmark and route screen.
  void loadLegServices();

  // Rows and gestures (TripRows.cpp).
  void drawOptionRow(int index, const trip_records::Option& item,
                     const platform::display::Rectangle& rect);
  void drawLegRow(int index, const trip_records::Leg& item,
                  const platform::display::Rectangle& rect);
  // A leg's mode box: the bus in its operator's colour, the line in its own, a walk in grey;
  // `width` wide and `height` high at (x, y), its label in `size`.
  void drawModeBox(const trip_records::Leg& leg, double x, double y, double width, double height,
                   double size);
  double drawLine(std::string_view value, const platform::display::Rectangle& box, double size,
                  std::uint32_t color,
                  platform::display::HAlign align = platform::display::HAlign::kLeft);
  // The service record of a bus leg at its boarding stop, from the services cache; none
  // until they are loaded.
  std::optional<records::StopService> serviceOf(const trip_records::Leg& leg) const;
  bool isBookmarked(const trip_records::Leg& leg) const;
  void toggleBookmark(const trip_records::Leg& leg);
  void openLeg(const trip_records::Leg& leg);

  std::shared_ptr<ImageButton> mHeaderButton;
  std::shared_ptr<platform::display::TextField> mStatusText;

  Planner mPlanner;
  bool mPlannerLoading = false;
  bool mPlannerFailed = false;

  // What the trip was asked for (DATA) and the ends it resolved to.
  nlohmann::json mAsked;
  std::optional<TripPlace> mFrom;
  std::optional<TripPlace> mTo;
  bool mFromDevice = false;
  std::vector<trip_records::Option> mOptions;
  std::vector<Row> mListData;
  std::optional<std::size_t> mShownOption;
  double mPlannedAt = 0;
  // When the trip was asked for: the moment it is planned from.
  double mAskedAt = 0;
  // Whether the trip shown is the answer to what is asked (a return from a route screen).
  bool mPlanned = false;
  ScreenVisit mVisit;
};
