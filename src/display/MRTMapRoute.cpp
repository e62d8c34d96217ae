// Drawing a journey's route over the dimmed map.

#include "Application.h"
#include "STYLES.h"
#include "core/ai/MRTLines.h"
#include "display/Line.h"
#include "display/MRTMap.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"

namespace display = platform::display;

namespace {

constexpr double kVeilAlpha = 0.92;
constexpr char kStartMarker[] = "START";
constexpr char kEndMarker[] = "END";

}  // namespace

// Branch nodes have no box of their own: they are drawn at the station they branch from.
std::string MRTMap::boxCode(const std::string& code) {
  if (code == "BP") return "BP6";
  if (code == "CG") return "EW4";
  if (code == "CE") return "CC4";
  return code;
}

void MRTMap::drawPath(const std::vector<std::string>& path) {
  if (!mPathLayer) return;
  _path = path;
  std::shared_ptr<display::DisplayObject> markers[2];
  for (int i = 0; i < 2; ++i) {
    const char* name = i == 0 ? kStartMarker : kEndMarker;
    if (display::DisplayObject* marker = mPathLayer->childByName(name)) {
      markers[i] = mPathLayer->removeChild(marker);
    }
  }
  mPathLayer->removeChildren();
  if (mModalLayer) mModalLayer->setVisible(false);
  if (path.empty()) return;

  if (!mModalLayer) {
    mModalLayer = std::make_shared<display::Sprite>();
    mVeil = std::make_shared<display::Quad>(Application::STAGE_WIDTH, Application::STAGE_HEIGHT,
                                            0xFFFFFF);
    mVeil->setAlpha(kVeilAlpha);
    mModalLayer->addChild(mVeil);
    mModalLayer->setTouchable(false);
  }
  // Placed once, directly below the route: moving it to the route's index again would put
  // it above.
  if (mModalLayer->parent() != this) addChildAt(mModalLayer, childIndex(mPathLayer.get()));
  mModalLayer->setVisible(true);

  std::shared_ptr<Line> line;
  for (const std::string& step : path) {
    const std::string code = boxCode(step);
    std::optional<Point> at = boxOf(code);
    if (!at) continue;
    const double cx = at->x + 18, cy = at->y + 8;
    if (!line) {
      line = std::make_shared<Line>();
      line->thickness = LINE_THICKNESS;
      line->moveTo(cx, cy);
      mPathLayer->addChild(line);
    } else {
      line->color = STYLES::lineColor(code);
      line->lineTo(cx, cy);
    }
    addCopies(code);
  }
  for (auto& marker : markers) {
    if (marker) mPathLayer->addChild(marker);
  }
  fillResults();
}

// A copy of the code's name label and of its station group, on the route layer.
void MRTMap::addCopies(const std::string& code) {
  std::string fullCode = code;
  if (display::TextField* label = labelOf(code)) {
    fullCode = label->name();
    auto copy = std::make_shared<display::TextField>(0, STYLES::FONTSIZE_TINY, label->text(),
                                                     "font", STYLES::FONTSIZE_TINY, 0x000000);
    copy->setHAlign(display::HAlign::kLeft);
    copy->setAutoSize(display::AutoSize::kHorizontal);
    copy->setTouchable(false);
    copy->setPosition(label->x(), label->y());
    copy->setName(fullCode);
    mPathLayer->addChild(copy);
  }
  if (display::Sprite* group = stationGroup(fullCode)) {
    auto copy = std::make_shared<display::Sprite>();
    drawStationSprite(fullCode, *copy);
    copy->setPosition(group->x(), group->y());
    copy->setName(fullCode + "_");
    copy->setTouchable(false);
    mPathLayer->addChild(copy);
  }
}
