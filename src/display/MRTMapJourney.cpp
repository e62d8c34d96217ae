// The journey on the rail map: the start chosen from outside or by a tap, the end by another,
// the routes between them with the one drawn, the results bar, and the taps on the bar that
// re-centre the map or step through the routes found.

#include <algorithm>
#include <utility>

#include "Application.h"
#include "STYLES.h"
#include "display/JourneyBar.h"
#include "display/MRTMap.h"
#include "display/MRTRoutes.h"
#include "net/API.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"

namespace display = platform::display;

namespace {

constexpr double kMarkerSize = 16;

std::string firstCode(const std::string& station) {
  const std::size_t slash = station.find('/');
  return slash == std::string::npos ? station : station.substr(0, slash);
}

}  // namespace

JourneyBar& MRTMap::journeyBar() {
  if (!mJourneyBar) {
    mJourneyBar = std::make_shared<JourneyBar>(Application::STAGE_WIDTH);
    if (!mInfoLayer) {
      mInfoLayer = std::make_shared<display::Sprite>();
      addChild(mInfoLayer);
    }
    mInfoLayer->addChild(mJourneyBar);
  }
  return *mJourneyBar;
}

void MRTMap::stageResized() {
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  if (mBackground) mBackground->setQuadSize(width, height);
  if (mVeil) mVeil->setQuadSize(width, height);
  if (mJourneyBar) mJourneyBar->setWidth(width);
}

int MRTMap::getTransferCount(const std::vector<std::string>& route) {
  return _graph ? MRTRoutes::getTransferCount(*_graph, route) : 0;
}

void MRTMap::placeMarker(const char* name, const display::DisplayObject& group) {
  if (!mPathLayer) return;
  if (display::DisplayObject* old = mPathLayer->childByName(name)) mPathLayer->removeChild(old);
  auto marker = std::make_shared<display::Sprite>();
  marker->addChild(std::make_shared<display::Quad>(kMarkerSize, kMarkerSize, 0x000000));
  auto letter = std::make_shared<display::TextField>(
      kMarkerSize, kMarkerSize, name[0] == 'S' ? "S" : "E", std::string(STYLES::FONT_NAME),
      STYLES::FONTSIZE_TINY, 0xEFEFEF);
  letter->setHAlign(display::HAlign::kCenter);
  letter->setVAlign(display::VAlign::kCenter);
  letter->setAutoScale(true);
  marker->addChild(letter);
  // Beside the code boxes, level with them: on the left, or on the right where the station's
  // name lies on the left (the marker would cover the end of it).
  double x = group.x() - kMarkerSize;
  const double y = group.y() + kMarkerSize;
  if (const display::TextField* label = labelOf(group.name())) {
    const bool coversName = x < label->x() + label->width() && label->x() < x + kMarkerSize &&
                            y < label->y() + label->height() && label->y() < y + kMarkerSize;
    if (coversName) x = group.x() + group.width();
  }
  marker->setPosition(x, y);
  marker->setTouchable(false);
  marker->setName(name);
  mPathLayer->addChild(marker);
}

void MRTMap::showStart(const display::DisplayObject& group) {
  _start = group.name();
  placeMarker("START", group);
  journeyBar().showStart(stationName(*_start), *_start);
}

void MRTMap::setStartStation(const std::string& station) {
  if (!mBuilt) {
    mPendingStart = station;
    return;
  }
  clearStartEnd();
  const std::string code = firstCode(station);
  display::DisplayObject* group = stationGroup(code);
  if (!group) group = groupHolding(code);
  if (!group) return;
  moveTo(group->name(), true);
  showStart(*group);
}

void MRTMap::clearStartEnd() {
  stopAnimations();
  _start.reset();
  _end.reset();
  // The route, its markers and the veil go.
  drawPath({});
  _paths.reset();
  journeyBar().clear();
}

void MRTMap::onMapTap(display::DisplayObject* touched) {
  if (_start && _end) {
    display::Juggler& juggler = platform::Runtime::juggler();
    if (mPathLayer) juggler.removeTweens(mPathLayer.get());
    // A tap while the map pans along the route only stops the panning.
    if (mMapLayer && juggler.containsTweens(mMapLayer.get())) {
      juggler.removeTweens(mMapLayer.get());
      return;
    }
    clearStartEnd();
    return;
  }
  display::DisplayObject* group = touched;
  while (group && group->parent() != mStationLayer.get()) group = group->parent();
  if (!group) return;
  if (!_start) {
    showStart(*group);
    return;
  }
  if (group->name() == *_start) {
    clearStartEnd();
    return;
  }
  _end = group->name();
  planJourney();
}

void MRTMap::planJourney() {
  MRTRoutes::Plan plan;
  if (_graph) plan = MRTRoutes::plan(*_graph, *_start, *_end);
  _paths = std::move(plan.paths);
  if (display::DisplayObject* group = stationGroup(*_end)) placeMarker("END", *group);
  journeyBar().showEnd(stationName(*_end), *_end);
  if (plan.shown.empty()) {
    // Nothing to draw: the markers stay and the results row says so.
    fillResults();
    return;
  }
  drawPath(plan.shown);
  animate(plan.shown);
}

void MRTMap::fillResults() {
  if (!_end) return;
  if (_path.empty() || !_graph) {
    journeyBar().showNoRoute();
    return;
  }
  const MRTRoutes::Measures m = MRTRoutes::measure(*_graph, _path);
  // The built-in tables charge the route shown; later revisions charge the shortest path by
  // distance between the two stations, whichever way the train goes, and that is the
  // distance shown with them.
  API& api = API::instance();
  const TravelDay day = api.travelDay();
  double distance = m.distance;
  std::optional<int> fare = m.fare;
  if (!DayFares::builtInTablesServe(day.date)) {
    if (_start && _end)
      distance = MRTRoutes::shortestDistance(*_graph, *_start, *_end).value_or(distance);
    fare = api.dayFares().railFare(day, distance, 0);
  }
  journeyBar().showResults(MRTRoutes::distanceText(distance), MRTRoutes::transferText(m.changes),
                           MRTRoutes::timeText(m.ridingTime, m.changes),
                           fare ? MRTRoutes::fareText(*fare) : std::string());
}

void MRTMap::onBarTap(Point location) {
  stopAnimations();
  if (location.y >= JourneyBar::TRIP_BAND_TOP) {
    if (_start && _end && onTrip) onTrip(*_start, *_end);
    return;
  }
  if (location.y < JourneyBar::UPPER_BAR_BOTTOM) {
    const std::optional<std::string>& station =
        location.x < Application::STAGE_WIDTH / 2.0 ? _start : _end;
    if (station) moveTo(*station, true);
    return;
  }
  if (!_paths || _paths->empty()) return;
  const std::string drawn = MRTRoutes::join(_path);
  auto found = std::find(_paths->begin(), _paths->end(), drawn);
  const std::string& next =
      found == _paths->end() || found + 1 == _paths->end() ? _paths->front() : *(found + 1);
  const MRTRoutes::Route route = MRTRoutes::split(next);
  drawPath(route);
  animate(route);
}
