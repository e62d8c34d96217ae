// Showing, panning, pinching and centring the rail map.

#include <algorithm>
#include <cmath>
#include <optional>

#include "Application.h"
#include "core/Ads.h"
#include "core/ai/MRTLines.h"
#include "display/MRTMap.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"

namespace display = platform::display;

namespace {

constexpr double kTapSlop = 2;  // points a touch may move between events and still tap
constexpr double kCentreSeconds = 0.25;
constexpr double kPanSeconds = 0.3;
// Longer than kPanSeconds by 0.1 s, so the map rests briefly at a box before the next leg starts;
// a step shorter than the pan would make two legs move the same layer at once.
constexpr double kPanStepSeconds = 0.4;
// With the half height below, this takes a box corner to the box's centre, by the same 18 and 8
// that drawPath adds for the route line.
constexpr double kBoxHalfWidth = 18;
constexpr double kBoxHalfHeight = 8;
// Centring leaves out this strip at the bottom of the stage, so a centred box sits 25 points above
// the stage's middle.
constexpr double kFooterBand = 50;

// Without a scale the layer keeps its zoom; the delay lets animate queue its legs one after
// another in a single pass.
void tweenTo(display::Sprite& layer, double x, double y, std::optional<double> scale,
             double seconds, display::Transition transition, double delay = 0) {
  display::Tween tween(layer, seconds, transition);
  tween.animate(display::DisplayProperty::kX, x).animate(display::DisplayProperty::kY, y);
  if (scale) tween.animate(display::DisplayProperty::kScale, *scale);
  tween.setDelay(delay);
  platform::Runtime::juggler().add(std::move(tween));
}

}  // namespace

// The handler goes on the map or on the stage according to mBeside at this moment. mListening
// keeps repeated calls from adding a second handler, which would move the map twice for one touch.
void MRTMap::show() {
  if (!mListening) {
    if (mBeside) {
      addEventListener(display::event_type::kTouch, this, [this](display::Event& event) {
        onMapTouch(event);
        // The list beside the map never sees a touch on the map.
        event.stopPropagation();
      });
    } else {
      platform::Runtime::stage().addEventListener(
          display::event_type::kTouch, this, [this](display::Event& event) { onMapTouch(event); });
    }
    mListening = true;
  }
  setVisible(true);
}

void MRTMap::hide() {
  stopAnimations();
  // hide may run without a runtime or a stage, so both are checked before the stage is used. The
  // map's own listener is removed as well, whichever of the two show() had added.
  if (mListening && platform::Runtime::installed() && platform::Runtime::current().stage) {
    platform::Runtime::stage().removeEventListener(display::event_type::kTouch, this);
  }
  removeEventListener(display::event_type::kTouch, this);
  mListening = false;
  setVisible(false);
}

void MRTMap::setBeside(bool beside) {
  if (beside == mBeside) return;
  const bool listening = mListening;
  if (listening) {
    platform::Runtime::stage().removeEventListener(display::event_type::kTouch, this);
    removeEventListener(display::event_type::kTouch, this);
    mListening = false;
  }
  // Must change after the old listener is removed and before show(), which reads it to pick the
  // new place to listen.
  mBeside = beside;
  // Beside, a touch between the stations lands on the map's ground, not on what lies behind.
  if (mBackground) mBackground->setTouchable(beside);
  if (beside) {
    setClipRect(display::Rectangle{0, 0, static_cast<double>(Application::STAGE_WIDTH),
                                   static_cast<double>(Application::STAGE_HEIGHT)});
  } else {
    setClipRect(std::nullopt);
  }
  // Only a map that was listening is shown again; a hidden one stays hidden and picks up the mode
  // at its next show().
  if (listening) show();
}

void MRTMap::stopAnimations() {
  if (!platform::Runtime::installed() || !platform::Runtime::current().juggler) return;
  display::Juggler& juggler = platform::Runtime::juggler();
  if (mPathLayer) juggler.removeTweens(mPathLayer.get());
  if (mMapLayer) juggler.removeTweens(mMapLayer.get());
}

void MRTMap::moveTo(const std::string& station, bool animated) {
  if (!mMapLayer) return;
  const std::string first = mrt_lines::split(station, '/').front();
  std::optional<Point> at = boxOf(first);
  if (!at) return;
  // A layer point lands at position + (point - pivot) * scale, so at scale 1 the pivot left by an
  // earlier pinch is added back. With a stage 400 wide, a box at x 300 and pivot 0, x is -118, and
  // the box's centre, 318, lands at 200.
  const double x = -at->x + Application::STAGE_WIDTH / 2.0 - kBoxHalfWidth + mMapLayer->pivotX();
  const double y =
      -at->y + (Application::STAGE_HEIGHT - kFooterBand) / 2 - kBoxHalfHeight + mMapLayer->pivotY();
  if (animated) {
    for (display::Sprite* layer : {mMapLayer.get(), mPathLayer.get()}) {
      tweenTo(*layer, x, y, 1.0, kCentreSeconds, display::Transition::kEaseIn);
    }
  } else {
    for (display::Sprite* layer : {mMapLayer.get(), mPathLayer.get()}) {
      layer->setScale(1);
      layer->setPosition(x, y);
    }
  }
}

// Queues all legs at once, each delayed by its number, at the zoom the rider has set. drawPath
// comes first in planJourney and onBarTap, so the route moves along with the map.
void MRTMap::animate(const std::vector<std::string>& path) {
  if (!mMapLayer) return;
  int k = 0;
  double lastX = mMapLayer->x(), lastY = mMapLayer->y();
  const double s = mMapLayer->scaleX();
  const double px = mMapLayer->pivotX(), py = mMapLayer->pivotY();
  for (const std::string& code : path) {
    std::optional<Point> at = boxOf(code);
    if (!at) continue;
    // As in moveTo, but box, half width and pivot are multiplied by the zoom: at scale 1.5, stage
    // width 400, box x 100 and pivot 0, x is 200 - 1.5 * 118 = 23.
    const double x = -s * at->x + Application::STAGE_WIDTH / 2.0 - kBoxHalfWidth * s + px * s;
    const double y =
        -s * at->y + (Application::STAGE_HEIGHT - kFooterBand) / 2 - kBoxHalfHeight * s + py * s;
    // A step that would not move the map takes no time slot, because k counts only the legs
    // queued.
    if (x == lastX && y == lastY) continue;
    for (display::Sprite* layer : {mPathLayer.get(), mMapLayer.get()}) {
      tweenTo(*layer, x, y, std::nullopt, kPanSeconds, display::Transition::kEaseInOut,
              kPanStepSeconds * k);
    }
    lastX = x;
    lastY = y;
    ++k;
  }
  // Three legs start at 0, 0.4 and 0.8 s and the last ends at 1.1 s, so the banner comes at 1.2 s;
  // with no legs the delay is 0.
  platform::Runtime::juggler().delayCall([] { Ads::instance().showBanner(); }, kPanStepSeconds * k,
                                         1, this);
}

void MRTMap::onMapTouch(display::Event& event) {
  auto* touchEvent = dynamic_cast<display::TouchEvent*>(&event);
  if (!touchEvent || !mMapLayer) return;
  const std::vector<display::Touch>& touches = touchEvent->touches();

  // One touch on the journey bar claims the whole event, so the map under it neither pans nor
  // zooms.
  for (const display::Touch& touch : touches) {
    display::DisplayObject* target = touch.target();
    if (target && mInfoLayer && mInfoLayer->contains(target)) {
      event.stopPropagation();
      for (const display::Touch& t : touches) {
        if (t.phase() == display::TouchPhase::kEnded) onBarTap(t.location(this));
      }
      return;
    }
  }

  if (touches.size() == 1) {
    const display::Touch& touch = touches.front();
    switch (touch.phase()) {
      case display::TouchPhase::kBegan:
        _moved = false;
        break;
      case display::TouchPhase::kMoved: {
        // Measured in the map's own space, not the scaled layer's, so the map keeps pace with the
        // finger at any zoom.
        const Point movement = touch.movement(this);
        if (std::hypot(movement.x, movement.y) > kTapSlop) {
          _moved = true;
          for (display::Sprite* layer : {mMapLayer.get(), mPathLayer.get()}) {
            layer->setPosition(layer->x() + movement.x, layer->y() + movement.y);
          }
          event.stopPropagation();
        }
        break;
      }
      case display::TouchPhase::kEnded:
        event.stopPropagation();
        // The touched object may lie deep inside a station group; onMapTap climbs from it to the
        // group.
        if (!_moved) onMapTap(touch.target());
        _moved = false;
        break;
      case display::TouchPhase::kStationary:
        break;
    }
  } else if (touches.size() == 2 && touches[0].phase() == display::TouchPhase::kMoved &&
             touches[1].phase() == display::TouchPhase::kMoved) {
    event.stopPropagation();
    // When the last finger lifts alone after a pinch, this keeps its end from counting as a tap.
    _moved = true;
    pinch(touches[0], touches[1]);
  }
}

void MRTMap::pinch(const display::Touch& a, const display::Touch& b) {
  // Read before the layer changes below, since these points are in its present coordinates. The
  // map point that lay midway between the fingers becomes the pivot and is placed at their new
  // midpoint, so it follows them.
  const Point previousA = a.previousLocation(mMapLayer.get());
  const Point previousB = b.previousLocation(mMapLayer.get());
  const Point currentA = a.location(this);
  const Point currentB = b.location(this);
  const Point pivot{(previousA.x + previousB.x) / 2, (previousA.y + previousB.y) / 2};
  const Point position{(currentA.x + currentB.x) / 2, (currentA.y + currentB.y) / 2};

  const Point previousViewA = a.previousLocation(this);
  const Point previousViewB = b.previousLocation(this);
  const double before =
      std::hypot(previousViewA.x - previousViewB.x, previousViewA.y - previousViewB.y);
  const double after = std::hypot(currentA.x - currentB.x, currentA.y - currentB.y);
  double scale = mMapLayer->scaleX();
  // Fingers going from 100 to 120 points apart turn scale 1 into 1.2, and 1.6 into 1.92, which is
  // held at 1.8. Two touches that were on one spot give no ratio, so the scale stays.
  if (before > 0) scale *= after / before;
  scale = std::clamp(scale, SCALE_MIN, SCALE_MAX);
  for (display::Sprite* layer : {mMapLayer.get(), mPathLayer.get()}) {
    layer->setPivot(pivot.x, pivot.y);
    layer->setPosition(position.x, position.y);
    layer->setScale(scale);
  }
}
