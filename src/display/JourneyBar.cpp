/*
 * The constructor makes the parts back to front, then lets setWidth() place what depends on the
 * width and clear() hide the bar. A journey then fills it in steps: showStart() brings up the
 * upper bar, showEnd() adds the results row and the trip band, and showResults() or showNoRoute()
 * picks what the row says. Those last two leave the bar's own visibility alone, so they belong
 * after showEnd(). width_ and endCodes_ are kept so that the end station's boxes stay
 * right-aligned when either changes.
 */
#include "display/JourneyBar.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "Root.h"
#include "STYLES.h"
#include "display/MRTMap.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace {

constexpr std::uint32_t kBarColor = 0x393939;
constexpr std::uint32_t kTextColor = 0xEFEFEF;
constexpr std::uint32_t kBarArrowColor = 0x8A8A8A;  // 3:1 on the bar, as an icon needs
constexpr std::uint32_t kNoticeColor = 0xA8A8A8;    // 4.5:1 on the bar
constexpr double kBarHeight = 44;
// The results bar covers y 42 to 86. It overlaps the upper bar, which ends at 44, by 2 points, so
// no gap shows between them, and it stops short of the trip band at 88.
constexpr double kResultsY = 42;
// Has to equal the box width MRTMap::drawStationSprite() draws with, or the end station's boxes
// miss the right margin.
constexpr double kCodeWidth = 36;
// The code boxes stand at y 6 and their coloured part 16 points lower: the names above them.
constexpr double kStationY = 6;
// The start name covers y 1 to 21, just clear of the coloured boxes, which begin at 6 + 16 = 22.
constexpr double kNameY = 1;
constexpr double kNameHeight = 20;
constexpr double kCellY = 44;
constexpr double kNoticeY = 64;
constexpr double kTripHeight = 30;

// Long text is shrunk to one line instead of wrapping into the row below. Labels take no touches,
// so a tap on one reaches the bar behind it.
std::shared_ptr<display::TextField> barLabel(double width, double height, double size,
                                             std::uint32_t color, display::HAlign align,
                                             const char* name) {
  auto field = std::make_shared<display::TextField>(width, height, "",
                                                    std::string(STYLES::FONT_NAME), size, color);
  field->setHAlign(align);
  field->setVAlign(display::VAlign::kCenter);
  field->setWordWrap(false);
  field->setAutoScale(true);
  field->setTouchable(false);
  field->setName(name);
  return field;
}

// Counts the non-empty parts between slashes: "NS1/EW24" gives 2, "NS1/" gives 1 and an empty
// string 0. Moving start past the end of the text is what stops the loop.
std::size_t codeCount(const std::string& fullCode) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= fullCode.size()) {
    std::size_t end = fullCode.find('/', start);
    if (end == std::string::npos) end = fullCode.size();
    if (end > start) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

JourneyBar::JourneyBar(double width) : width_(width) {
  infoBg_ = std::make_shared<display::Quad>(width, kBarHeight, kBarColor);
  infoBg_->setName("INFO_BG");
  addChild(infoBg_);
  resultsBg_ = std::make_shared<display::Quad>(width, kBarHeight, kBarColor);
  resultsBg_->setY(kResultsY);
  resultsBg_->setName("RESULTS_BG");
  addChild(resultsBg_);

  // Without the asset registry, the texture or a texture width to divide by, there is no arrow;
  // arrow_ then stays null, which setWidth() checks for.
  if (auto texture = Root::assets ? Root::assets->getTexture("ICON_DOWN") : nullptr;
      texture && texture->width() > 0) {
    auto arrow = std::make_shared<display::Image>(texture);
    const double size = 16;
    arrow->setQuadSize(size, size * texture->height() / texture->width());
    // With the pivot in the middle the arrow turns in place, and setWidth() can position it by its
    // centre.
    arrow->setPivot(size / 2, arrow->quadHeight() / 2);
    arrow->setColor(kBarArrowColor);
    // A downward arrow turned three quarters of a turn points from the start to the end.
    arrow->setRotation(1.5 * std::numbers::pi);
    arrow->setTouchable(false);
    arrow->setName("ARROW");
    arrow_ = arrow;
    addChild(arrow);
  }

  const double half = width / 2 - 10;
  startLabel_ = barLabel(half, kNameHeight, STYLES::FONTSIZE_SMALL, kTextColor,
                         display::HAlign::kLeft, "START_LABEL");
  startLabel_->setPosition(4, kNameY);
  addChild(startLabel_);
  endLabel_ = barLabel(half, kNameHeight, STYLES::FONTSIZE_SMALL, kTextColor,
                       display::HAlign::kRight, "END_LABEL");
  addChild(endLabel_);

  startStation_ = std::make_shared<display::Sprite>();
  startStation_->setPosition(4, kStationY);
  startStation_->setTouchable(false);
  startStation_->setName("START_STATION");
  addChild(startStation_);
  endStation_ = std::make_shared<display::Sprite>();
  endStation_->setY(kStationY);
  endStation_->setTouchable(false);
  endStation_->setName("END_STATION");
  addChild(endStation_);

  const double quarter = width / 4;
  const char* names[] = {"DISTANCE", "TRANSFER", "TIME", "FARE"};
  // Paired with names by index, and in the left-to-right order that setWidth() repeats; change all
  // three together.
  std::shared_ptr<display::TextField>* cells[] = {&distance_, &transfer_, &time_, &fare_};
  for (int i = 0; i < 4; ++i) {
    *cells[i] = barLabel(quarter, STYLES::FONTSIZE_TINY, STYLES::FONTSIZE_TINY, kTextColor,
                         display::HAlign::kCenter, names[i]);
    (*cells[i])->setY(kCellY);
    addChild(*cells[i]);
  }
  notice_ = barLabel(width, STYLES::FONTSIZE_TINY, STYLES::FONTSIZE_TINY, kNoticeColor,
                     display::HAlign::kCenter, "NOTICE");
  notice_->setText(NOTICE_TEXT);
  notice_->setY(kNoticeY);
  addChild(notice_);
  noRoute_ = barLabel(width - 8, STYLES::FONTSIZE_TINY, STYLES::FONTSIZE_TINY, kTextColor,
                      display::HAlign::kCenter, "NO_ROUTE");
  noRoute_->setText(NO_ROUTE_TEXT);
  noRoute_->setPosition(4, kResultsY + (kBarHeight - STYLES::FONTSIZE_TINY) / 2);
  addChild(noRoute_);

  tripBg_ = std::make_shared<display::Quad>(width, kTripHeight, kBarColor);
  tripBg_->setY(TRIP_BAND_TOP);
  tripBg_->setName("TRIP_BG");
  addChild(tripBg_);
  trip_ = barLabel(width - 8, STYLES::FONTSIZE_TINY, STYLES::FONTSIZE_TINY, kTextColor,
                   display::HAlign::kCenter, "TRIP");
  trip_->setText(TRIP_TEXT);
  trip_->setPosition(4, TRIP_BAND_TOP + (kTripHeight - STYLES::FONTSIZE_TINY) / 2);
  addChild(trip_);

  // Gives the arrow, the end label, the end boxes and the four cells their x, which the code above
  // leaves unset.
  setWidth(width);
  clear();
}

// At width 320 the start label spans 4 to 154 and the end label 166 to 316, the arrow is centred
// at 160, and the cells are 80 wide at 0, 80, 160 and 240. width_ is stored first because
// placeEndStation() reads it.
void JourneyBar::setWidth(double width) {
  width_ = width;
  infoBg_->setQuadSize(width, kBarHeight);
  resultsBg_->setQuadSize(width, kBarHeight);
  if (arrow_) arrow_->setPosition(width / 2, 22);
  const double half = width / 2 - 10;
  startLabel_->setBoxSize(half, kNameHeight);
  endLabel_->setBoxSize(half, kNameHeight);
  endLabel_->setX(width / 2 + 6);
  placeEndStation();
  const double quarter = width / 4;
  const std::shared_ptr<display::TextField>* cells[] = {&distance_, &transfer_, &time_, &fare_};
  for (int i = 0; i < 4; ++i) {
    (*cells[i])->setBoxSize(quarter, STYLES::FONTSIZE_TINY);
    (*cells[i])->setX(quarter * i);
  }
  notice_->setBoxSize(width, STYLES::FONTSIZE_TINY);
  noRoute_->setBoxSize(width - 8, STYLES::FONTSIZE_TINY);
  tripBg_->setQuadSize(width, kTripHeight);
  trip_->setBoxSize(width - 8, STYLES::FONTSIZE_TINY);
}

// Keeps 4 points free on the right: two boxes on a 320 wide stage start at 320 - 4 - 72 = 244 and
// end at 316, level with the end label's edge.
void JourneyBar::placeEndStation() {
  endStation_->setX(width_ - 4 - kCodeWidth * static_cast<double>(endCodes_));
}

// Changes the start side only; an end station and results already shown stay until clear().
void JourneyBar::showStart(const std::string& name, const std::string& fullCode) {
  startLabel_->setText(name);
  MRTMap::drawStationSprite(fullCode, *startStation_);
  infoBg_->setVisible(true);
  setVisible(true);
}

void JourneyBar::showEnd(const std::string& name, const std::string& fullCode) {
  endLabel_->setText(name);
  MRTMap::drawStationSprite(fullCode, *endStation_);
  // Counted before placing, since placeEndStation() works from endCodes_.
  endCodes_ = codeCount(fullCode);
  placeEndStation();
  endStation_->setVisible(true);
  infoBg_->setVisible(true);
  resultsBg_->setVisible(true);
  tripBg_->setVisible(true);
  trip_->setVisible(true);
  setVisible(true);
}

void JourneyBar::showResults(const std::string& distance, const std::string& transfer,
                             const std::string& time, const std::string& fare) {
  distance_->setText(distance);
  transfer_->setText(transfer);
  time_->setText(time);
  fare_->setText(fare);
  noRoute_->setVisible(false);
  notice_->setVisible(true);
}

// The cells are emptied because the no-route line is drawn across the same row.
void JourneyBar::showNoRoute() {
  for (auto* cell : {&distance_, &transfer_, &time_, &fare_}) (*cell)->setText("");
  notice_->setVisible(false);
  noRoute_->setVisible(true);
}

// The start label and boxes keep their content and merely disappear with the bar; showStart()
// rewrites both. The end boxes, results bar and trip band are hidden one by one, so that a later
// showStart() brings back the upper bar without them.
void JourneyBar::clear() {
  notice_->setVisible(false);
  noRoute_->setVisible(false);
  endLabel_->setText("");
  for (auto* cell : {&distance_, &transfer_, &time_, &fare_}) (*cell)->setText("");
  setVisible(false);
  endStation_->setVisible(false);
  resultsBg_->setVisible(false);
  tripBg_->setVisible(false);
  trip_->setVisible(false);
}

// Compares the text, not the pointer, so name must not be null. A name that matches none of the
// tests gives the notice, which is also how "NOTICE" is found.
display::TextField& JourneyBar::cell(const char* name) const {
  const std::string_view wanted(name);
  if (wanted == "DISTANCE") return *distance_;
  if (wanted == "TRANSFER") return *transfer_;
  if (wanted == "TIME") return *time_;
  if (wanted == "FARE") return *fare_;
  if (wanted == "START_LABEL") return *startLabel_;
  if (wanted == "END_LABEL") return *endLabel_;
  if (wanted == "NO_ROUTE") return *noRoute_;
  if (wanted == "TRIP") return *trip_;
  return *notice_;
}
