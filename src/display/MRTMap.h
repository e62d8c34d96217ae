#pragma once
// The schematic map of the rail network: one display layer, made once and kept, that the
// rail station screen shows under its header.
//
// Layers, bottom to top: a background the size of the stage; mMapLayer with mLineLayer
// (the lines), mStationLayer (a group of code boxes per station, its touch area) and
// mLabelLayer (the station names); mModalLayer, a white veil made with the first route and
// shown under it; mPathLayer (the route drawn, copies of its stations and names, the
// journey's markers), kept at the map layer's position, pivot and scale; mInfoLayer (the
// journey's info and results bar).
//
// The positions come from the embedded resource "mrt_map", the network from "mrt_graph"
// (both read once, in init). A single touch pans the map, two pinch it (scale 0.6 to 1.8);
// a touch that neither panned nor pinched is a tap, handled by the journey (onMapTap,
// onBarTap, in MRTMapJourney.cpp).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ai/Graph.h"
#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "platform/display/sprite.h"

namespace platform::display {
class Event;
class Quad;
class TextField;
class Touch;
}  // namespace platform::display

class JourneyBar;

class MRTMap : public platform::display::Sprite {
public:
  using Point = platform::display::Point;
  using SpritePtr = std::shared_ptr<platform::display::Sprite>;

  static constexpr double SCALE_MIN = 0.6;
  static constexpr double SCALE_MAX = 1.8;
  static constexpr double LINE_THICKNESS = 6;
  static constexpr std::uint32_t BACKGROUND_COLOR = 0xEFEFEF;

  // The one map, made hidden on first use.
  static MRTMap& getInstance();
  static std::shared_ptr<MRTMap> sharedInstance();

  // Builds the map from the station rows (objects with STN_CODE and STN_NAME), once; later
  // calls do nothing.
  void init(const nlohmann::json& list);
  bool built() const { return mBuilt; }
  // Listens to touches on the whole stage and shows the map.
  void show();
  // Stops the map's animations and the stage listening, and hides it; the journey, pan and
  // zoom stay as they are.
  void hide();
  // Beside a list (a wide window's second pane), the map takes only the touches on itself, so
  // that the list beside it keeps its own, and draws only inside its own size; over the list
  // it takes every touch on the stage.
  void setBeside(bool beside);
  // Centres a station (full or single code: its first code's box) at scale 1.
  void moveTo(const std::string& station, bool animated = false);
  // Draws a station's code boxes into `group` (emptied first).
  static void drawStationSprite(const std::string& station, platform::display::Sprite& group);

  // The route over a dimmed map: its line, copies of its stations and names; an empty
  // route clears it.
  void drawPath(const std::vector<std::string>& path);
  // Pans along the route from box to box, then shows the banner advert.
  void animate(const std::vector<std::string>& path);
  // The network lines, from the boxes placed.
  void drawLines();
  // Stops the running animations of the map and route layers.
  void stopAnimations();

  // Journey selection (MRTMapJourney.cpp).
  void setStartStation(const std::string& station);
  // Called with the journey's start and end (full codes) when the rider asks for it as a
  // door-to-door trip; the screen that hosts the map sets it.
  std::function<void(const std::string& start, const std::string& end)> onTrip;
  // No start, no end, no route, the bar hidden.
  void clearStartEnd();
  // Changes on the way: transfer links other than the first and the last hop.
  int getTransferCount(const std::vector<std::string>& route);
  // The journey: the start and end stations (full codes of their groups), the routes found
  // (codes joined by ","), and the info and results bar.
  const std::optional<std::string>& start() const { return _start; }
  const std::optional<std::string>& end() const { return _end; }
  const std::optional<std::vector<std::string>>& paths() const { return _paths; }
  JourneyBar& journeyBar();
  // Lays the parts that span the stage out again after it changed size.
  void stageResized();

  // Lookups over what was built.
  // Top-left corner of a single code's box in the station layer; none without a box.
  std::optional<Point> boxOf(const std::string& code) const;
  // The station group of a full code (its name), or null.
  platform::display::Sprite* stationGroup(const std::string& fullCode) const;
  // The group whose full code holds the single code, looking from the last group built.
  platform::display::Sprite* groupHolding(const std::string& code) const;
  // The name label of a full code, or of the station holding a single code; or null.
  platform::display::TextField* labelOf(const std::string& code) const;
  // The station's name, as its label shows it; empty when none.
  std::string stationName(const std::string& fullCode) const;
  Graph* graph() { return _graph ? &*_graph : nullptr; }
  const std::vector<std::string>& path() const { return _path; }

  SpritePtr mMapLayer;
  SpritePtr mLineLayer;
  SpritePtr mStationLayer;
  SpritePtr mLabelLayer;
  SpritePtr mModalLayer;
  SpritePtr mPathLayer;
  SpritePtr mInfoLayer;

  // Test-only: a fresh map on the next getInstance.
  static void resetForTesting();

  MRTMap();
  ~MRTMap() override;

private:
  void loadResources();
  void buildStation(const std::string& fullCode, const std::string& name);
  void onMapTouch(platform::display::Event& event);
  void pinch(const platform::display::Touch& a, const platform::display::Touch& b);
  void addCopies(const std::string& code);
  static std::string boxCode(const std::string& code);

  // Journey hooks (MRTMapJourney.cpp): a tap on the map with the touched object, a tap on
  // the bar with the touch's location in the map view, and the results after a route is
  // drawn.
  void onMapTap(platform::display::DisplayObject* touched);
  void onBarTap(Point location);
  void fillResults();
  void planJourney();
  // The "START" or "END" marker beside a station group, on the route layer.
  void placeMarker(const char* name, const platform::display::DisplayObject& group);
  void showStart(const platform::display::DisplayObject& group);

  std::optional<Graph> _graph;
  std::map<std::string, Point> _positions;        // from mrt_map
  std::map<std::string, Point> _stations;         // single code -> box corner
  std::map<std::string, std::string> _fullCodes;  // single code -> its station's full code
  std::vector<std::string> mBuildOrder;           // full codes in build order
  std::vector<std::string> _path;
  std::optional<std::string> mPendingStart;
  std::optional<std::string> _start;
  std::optional<std::string> _end;
  std::optional<std::vector<std::string>> _paths;
  std::shared_ptr<JourneyBar> mJourneyBar;
  std::shared_ptr<platform::display::Quad> mBackground;
  std::shared_ptr<platform::display::Quad> mVeil;
  bool mBuilt = false;
  bool _moved = false;
  bool mListening = false;
  bool mBeside = false;
  std::vector<platform::display::AnimationId> mFlattenCalls;
};
