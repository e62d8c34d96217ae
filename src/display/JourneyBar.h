#pragma once
// The info and results bar over the rail map: the start and end stations with their code
// boxes and an arrow between them, then a row with the journey's distance, changes, time and
// fare, and the notice that fares are to be confirmed. Only the two dark bars take touches.
//
// Its parts are named as the map and its tests look for them: "INFO_BG", "RESULTS_BG",
// "START_LABEL", "END_LABEL", "START_STATION", "END_STATION", "DISTANCE", "TRANSFER",
// "TIME", "FARE", "NOTICE", "NO_ROUTE" for the line shown when no route joins the two
// stations, and "TRIP_BG" with "TRIP" under them: the band that turns the journey into a
// door-to-door trip by bus and rail.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/display/sprite.h"

namespace platform::display {
class Quad;
class TextField;
}  // namespace platform::display

class JourneyBar : public platform::display::Sprite {
public:
  static constexpr const char* NOTICE_TEXT = "* please confirm fares at ticketing office";
  static constexpr const char* NO_ROUTE_TEXT = "No route found between these stations";
  static constexpr const char* TRIP_TEXT = "Door-to-door trip";
  // Taps above this y re-centre the map on a station; below it they step through routes.
  static constexpr double UPPER_BAR_BOTTOM = 40;
  // Taps from this y on, on the trip band, ask for the trip.
  static constexpr double TRIP_BAND_TOP = 88;

  // `width`: the stage's.
  explicit JourneyBar(double width);

  // The upper bar with the start station's name and codes; the end side emptied.
  void showStart(const std::string& name, const std::string& fullCode);
  // The end station's name and codes, right-aligned, and the results row.
  void showEnd(const std::string& name, const std::string& fullCode);
  // The results row's four cells, and the notice.
  void showResults(const std::string& distance, const std::string& transfer,
                   const std::string& time, const std::string& fare);
  // The results row says that no route joins the two stations.
  void showNoRoute();
  // Everything hidden and the end side and results emptied.
  void clear();

  platform::display::TextField& cell(const char* name) const;

  // Lays the bar out across a stage `width` wide, keeping what it shows.
  void setWidth(double width);

private:
  void placeEndStation();

  double width_;
  // How many code boxes the end station has, for right-aligning them.
  std::size_t endCodes_ = 0;
  std::shared_ptr<platform::display::Quad> infoBg_;
  std::shared_ptr<platform::display::Quad> resultsBg_;
  std::shared_ptr<platform::display::DisplayObject> arrow_;
  std::shared_ptr<platform::display::TextField> startLabel_;
  std::shared_ptr<platform::display::TextField> endLabel_;
  std::shared_ptr<platform::display::Sprite> startStation_;
  std::shared_ptr<platform::display::Sprite> endStation_;
  std::shared_ptr<platform::display::TextField> distance_;
  std::shared_ptr<platform::display::TextField> transfer_;
  std::shared_ptr<platform::display::TextField> time_;
  std::shared_ptr<platform::display::TextField> fare_;
  std::shared_ptr<platform::display::TextField> notice_;
  std::shared_ptr<platform::display::TextField> noRoute_;
  std::shared_ptr<platform::display::Quad> tripBg_;
  std::shared_ptr<platform::display::TextField> trip_;
};
