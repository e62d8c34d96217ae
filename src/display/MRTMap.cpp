/*
 * Builds the rail map as layers of display objects and answers lookups by station code. init()
 * does the work once: it loads the layout and the graph, builds a group and a label for each
 * usable station row, then joins the boxes with lines. buildStation() fills _stations and
 * _fullCodes, which the line drawing and the lookups read, so stations have to come before lines.
 * One shared slot holds the map, and the destructor withdraws the timed calls and the stage
 * listener that would otherwise outlive it.
 */
#include "display/MRTMap.h"

#include <cmath>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "core/ai/GraphReader.h"
#include "core/ai/MRTLines.h"
#include "display/Line.h"
#include "platform/codec/object_encoding.h"
#include "platform/device/directories.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/runtime/runtime.h"
#include "utils/AssetManager.h"
#include "utils/Contrast.h"

namespace display = platform::display;
namespace codec = platform::codec;

namespace {

// In a station's 48 point high group the coloured box covers y 16 to 32, and the bus icon starts
// below it at 34.
constexpr double kMapBoxWidth = 36;
constexpr double kBoxHeight = 16;
constexpr double kBoxTop = 16;
constexpr double kGroupHeight = 48;
constexpr std::uint32_t kBusIconColor = 0x090909;
constexpr double kBusIconWidth = 12;
constexpr double kBusIconTop = 34;

// Returned by reference so that resetForTesting() empties the same slot sharedInstance() fills.
std::shared_ptr<MRTMap>& instanceSlot() {
  static std::shared_ptr<MRTMap> instance;
  return instance;
}

// Written in the colour that reads on the line's box (the box keeps the line's colour).
std::shared_ptr<display::TextField> codeText(const std::string& code, double x) {
  // The text is 34 wide in a 36 wide box and starts 1 point in, which leaves 1 point free on each
  // side.
  auto text = std::make_shared<display::TextField>(kMapBoxWidth - 2, kBoxHeight, code, "font",
                                                   STYLES::FONTSIZE_TINY,
                                                   contrast::textColorOn(STYLES::lineColor(code)));
  text->setPosition(x + 1, kBoxTop + 1);
  // A code longer than the box ("NS24", "STC") is shrunk to fit rather than cut.
  text->setWordWrap(false);
  text->setAutoScale(true);
  text->setTouchable(false);
  return text;
}

std::shared_ptr<display::Quad> box(const std::string& code, double x) {
  auto quad = std::make_shared<display::Quad>(kMapBoxWidth, kBoxHeight, STYLES::lineColor(code));
  quad->setPosition(x, kBoxTop);
  quad->setName(code);
  return quad;
}

// Reads one embedded resource of the install directory; none when it is missing or does not
// decode.
std::optional<codec::ObjectValue> readResource(const char* name) {
  // With no runtime or no directories the resource counts as absent; init() still builds the
  // stations, only without layout positions.
  if (!platform::Runtime::installed() || !platform::Runtime::current().directories) {
    return std::nullopt;
  }
  platform::Directories& directories = platform::Runtime::directories();
  platform::FileBytes file = directories.readFile(directories.installDir() / name);
  if (!file) return std::nullopt;
  auto decoded = codec::readCompressedObject(*file);
  if (auto* value = std::get_if<codec::ObjectValue>(&decoded)) return std::move(*value);
  return std::nullopt;
}

}  // namespace

// The reference owns nothing: after resetForTesting() it is good only while something else still
// holds the map.
MRTMap& MRTMap::getInstance() {
  return *sharedInstance();
}

// A new map is hidden and has no layers until init() runs.
std::shared_ptr<MRTMap> MRTMap::sharedInstance() {
  std::shared_ptr<MRTMap>& slot = instanceSlot();
  if (!slot) {
    slot = std::make_shared<MRTMap>();
    slot->setVisible(false);
  }
  return slot;
}

void MRTMap::resetForTesting() {
  std::shared_ptr<MRTMap>& slot = instanceSlot();
  if (slot) {
    // Hidden and detached before the slot is dropped, because a parent may hold the map too and
    // would keep it on show.
    slot->hide();
    slot->removeFromParent();
  }
  slot.reset();
}

MRTMap::MRTMap() = default;

// The runtime may already be gone at this point, so each service is checked before use.
MRTMap::~MRTMap() {
  if (platform::Runtime::installed() && platform::Runtime::current().juggler) {
    display::Juggler& juggler = platform::Runtime::juggler();
    // These calls hold plain pointers to the layers, so they must not fire once the layers are
    // destroyed.
    for (display::AnimationId id : mFlattenCalls) juggler.remove(id);
    juggler.removeTweens(mMapLayer.get());
    juggler.removeTweens(mPathLayer.get());
    juggler.removeDelayedCalls(this);
  }
  if (mListening && platform::Runtime::installed() && platform::Runtime::current().stage) {
    platform::Runtime::stage().removeEventListener(display::event_type::kTouch, this);
  }
}

void MRTMap::loadResources() {
  // Done before either resource is decoded, so the graph's class aliases are in place by then.
  Graph::registerAliases();
  if (std::optional<codec::ObjectValue> layout = readResource("mrt_map")) {
    if (const auto* entries = layout->get<codec::ObjectMap>()) {
      // buildStation() looks up a full code for the group's place and the same code with "_" added
      // for its label's. An entry without finite x and y is skipped by itself; the others still
      // load.
      for (const auto& [key, entry] : *entries) {
        const codec::ObjectValue* x = entry.member("x");
        const codec::ObjectValue* y = entry.member("y");
        if (x && y && x->number() && y->number() && std::isfinite(*x->number()) &&
            std::isfinite(*y->number())) {
          _positions[key] = Point{*x->number(), *y->number()};
        }
      }
    }
  }
  if (std::optional<codec::ObjectValue> network = readResource("mrt_graph")) {
    _graph = readGraph(*network);
  }
}

void MRTMap::init(const nlohmann::json& list) {
  // A second call does nothing, so its list is ignored.
  if (mBuilt) return;
  mBuilt = true;
  loadResources();

  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  mBackground = std::make_shared<display::Quad>(width, height, BACKGROUND_COLOR);
  mBackground->setTouchable(mBeside);
  addChild(mBackground);

  // Children are painted in the order they are added: lines, then stations, then labels, with the
  // path and info layers over the whole map. Lines and labels take no touches, so they cannot
  // block a tap on a station.
  mMapLayer = std::make_shared<display::Sprite>();
  mLineLayer = std::make_shared<display::Sprite>();
  mStationLayer = std::make_shared<display::Sprite>();
  mLabelLayer = std::make_shared<display::Sprite>();
  mLineLayer->setTouchable(false);
  mLabelLayer->setTouchable(false);
  mMapLayer->addChild(mLineLayer);
  mMapLayer->addChild(mStationLayer);
  mMapLayer->addChild(mLabelLayer);
  addChild(mMapLayer);
  mPathLayer = std::make_shared<display::Sprite>();
  addChild(mPathLayer);
  mInfoLayer = std::make_shared<display::Sprite>();
  addChild(mInfoLayer);

  if (list.is_array()) {
    for (const nlohmann::json& row : list) {
      // A row needs a non-empty text code, as the code is the key to everything built from it. A
      // missing name only leaves the label empty.
      if (!row.is_object()) continue;
      auto code = row.find("STN_CODE");
      auto name = row.find("STN_NAME");
      if (code == row.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) {
        continue;
      }
      buildStation(code->get<std::string>(),
                   name != row.end() && name->is_string() ? name->get<std::string>() : "");
    }
    drawLines();
  }
  // A start station set before the map was built is applied now that its group exists. It is
  // copied and cleared first, so setStartStation() finds nothing pending.
  if (mPendingStart) {
    std::string start = *mPendingStart;
    mPendingStart.reset();
    setStartStation(start);
  }
}

// Makes one group with a box for each code, side by side, and registers each code by itself, so
// that a station with several codes can be found by any of them.
void MRTMap::buildStation(const std::string& fullCode, const std::string& name) {
  auto group = std::make_shared<display::Sprite>();
  group->setName(fullCode);
  group->setTouchGroup(true);
  auto at = _positions.find(fullCode);
  if (at != _positions.end()) group->setPosition(at->second.x, at->second.y);

  const std::vector<std::string> codes = mrt_lines::split(fullCode, '/');
  static const std::vector<std::string> kBusCodes = mrt_lines::split(mrt_lines::BUS_INTERCHANGES);
  bool busInterchange = false;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const double x = kMapBoxWidth * static_cast<double>(k);
    group->addChild(box(codes[k], x));
    group->addChild(codeText(codes[k], x));
    // One matching code is enough to mark the whole station.
    for (const std::string& bus : kBusCodes) busInterchange = busInterchange || bus == codes[k];
    // The box's top left corner in the layer's coordinates: for a group at (100, 200) the second
    // code is stored as (136, 216). A code that occurs in two rows keeps the later one.
    _stations[codes[k]] = Point{group->x() + x, group->y() + kBoxTop};
    _fullCodes[codes[k]] = fullCode;
  }
  const double groupWidth = kMapBoxWidth * static_cast<double>(codes.size());
  // An invisible area over the full group, 72 by 48 for two codes, so that taps just above or
  // below the boxes count too.
  auto area = std::make_shared<display::Quad>(groupWidth, kGroupHeight);
  area->setAlpha(0);
  group->addChild(area);
  if (busInterchange && Root::assets) {
    if (auto texture = Root::assets->getTexture("ICON_BUS")) {
      auto icon = std::make_shared<display::Image>(texture);
      // Scales to 12 points wide with the proportions kept: a 24 wide texture gets scale 0.5.
      icon->setScale(kBusIconWidth / icon->width());
      icon->setColor(kBusIconColor);
      icon->setPosition((groupWidth - kBusIconWidth) / 2, kBusIconTop);
      group->addChild(icon);
    }
  }
  group->addEventListener(display::event_type::kTouch, this,
                          [this](display::Event& event) { onMapTouch(event); });
  mStationLayer->addChild(group);
  mBuildOrder.push_back(fullCode);

  auto label = std::make_shared<display::TextField>(0, STYLES::FONTSIZE_TINY, name, "font",
                                                    STYLES::FONTSIZE_TINY, 0x000000);
  label->setName(fullCode);
  label->setHAlign(display::HAlign::kLeft);
  label->setAutoSize(display::AutoSize::kHorizontal);
  label->setTouchable(false);
  auto labelAt = _positions.find(fullCode + "_");
  if (labelAt != _positions.end()) {
    label->setPosition(std::trunc(labelAt->second.x), std::trunc(labelAt->second.y));
  } else {
    // Without a layout entry the label sits above the boxes, its bottom edge 5 points inside the
    // group, where the boxes start only at 16.
    label->setPosition(group->x(), group->y() - label->height() + 5);
  }
  mLabelLayer->addChild(label);
}

// Old lines are removed first, so drawing again does not double them. Each list in LINES becomes
// one polyline through the centres of its boxes.
void MRTMap::drawLines() {
  mLineLayer->removeChildren();
  for (std::string_view list : mrt_lines::LINES) {
    std::shared_ptr<Line> line;
    for (const std::string& code : mrt_lines::split(list)) {
      std::optional<Point> at = boxOf(code);
      // A code with no box is passed over, and the line runs straight on: with the middle one of
      // three stops unknown, a single segment joins the outer two.
      if (!at) continue;
      const double cx = at->x + kMapBoxWidth / 2, cy = at->y + kBoxHeight / 2;
      if (!line) {
        line = std::make_shared<Line>();
        line->thickness = LINE_THICKNESS;
        line->moveTo(cx, cy);
        mLineLayer->addChild(line);
      } else {
        // Set before each segment, which therefore takes the colour of the stop it ends at.
        line->color = STYLES::lineColor(code);
        line->lineTo(cx, cy);
      }
    }
  }
  if (!platform::Runtime::installed() || !platform::Runtime::current().juggler) return;
  display::Juggler& juggler = platform::Runtime::juggler();
  // The delays are half a second apart, so the three layers are not all flattened in the same
  // frame.
  const std::pair<display::Sprite*, double> flattenings[] = {
      {mLineLayer.get(), 0.5}, {mStationLayer.get(), 1.0}, {mLabelLayer.get(), 1.5}};
  for (const auto& [sprite, delay] : flattenings) {
    display::Sprite* layer = sprite;
    // The callback holds a plain pointer to the layer; the id is kept so the destructor can cancel
    // a call still waiting.
    mFlattenCalls.push_back(juggler.delayCall([layer] { layer->flatten(); }, delay, 1, this));
  }
}

// Knows single codes only: a joined code such as "NS1/EW24" is not a key and gives none.
std::optional<MRTMap::Point> MRTMap::boxOf(const std::string& code) const {
  auto found = _stations.find(code);
  if (found == _stations.end()) return std::nullopt;
  return found->second;
}

display::Sprite* MRTMap::stationGroup(const std::string& fullCode) const {
  // The layers do not exist before init(), so an early lookup gives null.
  if (!mStationLayer) return nullptr;
  return dynamic_cast<display::Sprite*>(mStationLayer->childByName(fullCode));
}

// Takes a full code or one of its parts. The parts are searched from the last station built, which
// agrees with _stations, where a later row replaces an earlier one.
display::Sprite* MRTMap::groupHolding(const std::string& code) const {
  if (display::Sprite* exact = stationGroup(code)) return exact;
  for (auto it = mBuildOrder.rbegin(); it != mBuildOrder.rend(); ++it) {
    for (const std::string& part : mrt_lines::split(*it, '/')) {
      if (part == code) return stationGroup(*it);
    }
  }
  return nullptr;
}

display::TextField* MRTMap::labelOf(const std::string& code) const {
  if (!mLabelLayer) return nullptr;
  if (auto* label = dynamic_cast<display::TextField*>(mLabelLayer->childByName(code))) {
    return label;
  }
  // Labels are named by full code, so a single code is first turned into the full code it belongs
  // to.
  auto full = _fullCodes.find(code);
  if (full == _fullCodes.end()) return nullptr;
  return dynamic_cast<display::TextField*>(mLabelLayer->childByName(full->second));
}

// The name is read back from the label's text; it is empty when the station is unknown or the map
// is not built.
std::string MRTMap::stationName(const std::string& fullCode) const {
  display::TextField* label = labelOf(fullCode);
  return label ? label->text() : std::string();
}

// Replaces whatever the group held. The boxes start 16 points below the group's top, which callers
// must allow for: JourneyBar places its sprites at y 6 and the colour begins at 22.
void MRTMap::drawStationSprite(const std::string& station, display::Sprite& group) {
  group.removeChildren();
  const std::vector<std::string> codes = mrt_lines::split(station, '/');
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const double x = kMapBoxWidth * static_cast<double>(k);
    // Each code gets a transparent area 32 high, twice its box, and the box itself takes no
    // touches, so a tap lands on the larger area.
    auto area = std::make_shared<display::Quad>(kMapBoxWidth, 2 * kBoxHeight);
    area->setAlpha(0);
    area->setPosition(x, 0);
    group.addChild(area);
    auto quad = box(codes[k], x);
    quad->setTouchable(false);
    group.addChild(quad);
    group.addChild(codeText(codes[k], x));
  }
}
