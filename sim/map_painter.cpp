/*
 * Projects stops, stations and grid lines to image pixels and paints them on a MapCanvas, while
 * taken_ collects the rectangles that later labels must avoid. The constructor picks the stops in
 * view and reserves the space of the marker and the stop dots before any label is placed. The
 * layers are then painted in the order of the caller's calls, which also decides who gets free
 * space first. grid() only stores its labels; stops() draws them at its end, so they appear only
 * if grid() ran before it. The transit data must outlive the painter, which keeps a reference to
 * it and pointers to its stops.
 */
#include "sim/map_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace sim {

namespace {

constexpr std::uint32_t kBackground = 0xF2F0EB;
constexpr std::uint32_t kGridMinor = 0xE2DED6;
constexpr std::uint32_t kGridMajor = 0xD3CEC4;
constexpr std::uint32_t kGridLabel = 0xA19C92;
constexpr std::uint32_t kRoadCasing = 0xD6D0C4;
constexpr std::uint32_t kRoad = 0xFFFFFF;
constexpr std::uint32_t kStopFill = 0x2B6CB0;
constexpr std::uint32_t kStopLabel = 0x1E3A5F;
constexpr std::uint32_t kStationLabel = 0x202020;
constexpr std::uint32_t kSeparator = 0x8A857C;
constexpr std::uint32_t kMarker = 0xD93025;
constexpr std::uint32_t kCredit = 0x6E6A62;

// Only the first two characters count, so a joined string such as "NS1/EW24" gets the colour of
// its first line. An empty code falls through to the last colour.
std::uint32_t lineColour(std::string_view code) {
  std::string_view line = code.substr(0, 2);
  if (line == "NS") return 0xD42E12;
  if (line == "EW" || line == "CG") return 0x009645;
  if (line == "NE") return 0x9900AA;
  if (line == "CC" || line == "CE") return 0xFA9E0D;
  if (line == "DT") return 0x005EC4;
  if (line == "TE") return 0x9D5B25;
  return 0x748477;  // the light rail lines
}

// The pieces are views into the caller's string, which must outlive them. An empty string gives no
// pieces, and a slash at the end adds no empty one.
std::vector<std::string_view> splitCodes(std::string_view codes) {
  std::vector<std::string_view> out;
  while (!codes.empty()) {
    std::size_t slash = codes.find('/');
    out.push_back(codes.substr(0, slash));
    if (slash == std::string_view::npos) break;
    codes.remove_prefix(slash + 1);
  }
  return out;
}

std::string degreesText(double value, double step) {
  // Just enough decimals to tell neighbouring lines apart: a step of 0.0005 gives ceil(3.3) = 4.
  // The 1e-9 keeps rounding in log10 from turning the 3 of step 0.001 into 4.
  int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

// world_ is the width of the whole world in pixels, 256 * 2^17 = 33554432 at zoom 17 and scale 1.
// The centre is set in the body because worldX() and worldY() need world_ first.
Projection::Projection(const MapRequest& r)
    : world_(256.0 * std::pow(2.0, r.zoom) * r.scale),
      cx_(0),
      cy_(0),
      halfW_(r.pixelWidth() / 2.0),
      halfH_(r.pixelHeight() / 2.0) {
  cx_ = worldX(r.lng);
  cy_ = worldY(r.lat);
}

double Projection::worldX(double lng) const {
  return (lng + 180.0) / 360.0 * world_;
}

// Grows southwards like image rows, with the equator at half of world_. The clamp keeps the
// logarithm finite, as it would run off to infinity at the poles.
double Projection::worldY(double lat) const {
  double s = std::sin(std::clamp(lat, -85.0, 85.0) * M_PI / 180.0);
  return (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * world_;
}

double Projection::lngAt(double px) const {
  return (px - halfW_ + cx_) / world_ * 360.0 - 180.0;
}

// Inverse of y(): n is pi at the top of the world, 0 at the equator and -pi at the bottom, and
// atan(sinh(n)) turns it back into a latitude.
double Projection::latAt(double py) const {
  double n = M_PI * (1 - 2 * (py - halfH_ + cy_) / world_);
  return std::atan(std::sinh(n)) * 180.0 / M_PI;
}

// Members are initialised in the order the class declares them, so large_ can build on small_.
// Font sizes are whole: scale 1 gives 1 and 2, scale 2.5 gives 3 and 4.
MapPainter::MapPainter(const TransitData& data, const MapRequest& request)
    : data_(data),
      request_(request),
      proj_(request),
      canvas_(request.pixelWidth(), request.pixelHeight(), kBackground),
      s_(request.scale),
      small_(std::max(1, static_cast<int>(std::lround(request.scale)))),
      large_(small_ + 1) {
  // The marker and every stop dot keep their space free of labels.
  double mx = proj_.x(request.lng), my = proj_.y(request.lat);
  // The marker's shadow has a radius of 11 points and sits 1 point low, so it reaches 12 below the
  // position.
  reserve({mx - 12 * s_, my - 12 * s_, mx + 12 * s_, my + 12 * s_});
  // Stops up to 20 points outside the image are kept, since their dot or label may still reach
  // into it.
  for (const Stop& stop : data_.stops())
    if (stop.placed() && inView(proj_.x(stop.lng), proj_.y(stop.lat), 20 * s_))
      stops_.push_back(&stop);
  auto centreDistance = [&](const Stop* st) {
    return std::hypot(proj_.x(st->lng) - canvas_.width() / 2.0,
                      proj_.y(st->lat) - canvas_.height() / 2.0);
  };
  // place() serves whoever asks first, so this order gives the stops nearest the centre the first
  // choice of label space.
  std::sort(stops_.begin(), stops_.end(),
            [&](const Stop* a, const Stop* b) { return centreDistance(a) < centreDistance(b); });
  for (const Stop* st : stops_) {
    double x = proj_.x(st->lng), y = proj_.y(st->lat);
    // Matches the 6 point white disc that stops() paints. reserve() tests nothing, so dots may
    // overlap one another.
    reserve({x - 6 * s_, y - 6 * s_, x + 6 * s_, y + 6 * s_});
  }
}

bool MapPainter::inView(double x, double y, double margin) const {
  return x >= -margin && y >= -margin && x <= canvas_.width() + margin &&
         y <= canvas_.height() + margin;
}

// The padded rectangle is what gets stored, so two labels placed with the same pad end up at least
// two pads apart. Only the bare rectangle has to lie inside the image. A failed call leaves taken_
// unchanged, so the caller can try another spot.
bool MapPainter::place(const Rect& r, double pad) {
  Rect padded{r.x0 - pad, r.y0 - pad, r.x1 + pad, r.y1 + pad};
  if (r.x0 < 0 || r.y0 < 0 || r.x1 > canvas_.width() || r.y1 > canvas_.height()) return false;
  for (const Rect& t : taken_)
    if (t.overlaps(padded)) return false;
  taken_.push_back(padded);
  return true;
}

void MapPainter::grid() {
  // Round coordinates, about every 100 m at the default zoom.
  const int w = canvas_.width(), h = canvas_.height();
  const double west = proj_.lngAt(0), east = proj_.lngAt(w);
  const double north = proj_.latAt(0), south = proj_.latAt(h);
  double step = 0.0001;
  // Takes the finest step whose lines are at least 60 points apart. At zoom 17 and scale 1 a
  // degree is about 93207 pixels, so 0.0005 gives 47 and is passed over, and 0.001 gives 93 and is
  // taken.
  for (double candidate : {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1}) {
    step = candidate;
    if (proj_.x(west + candidate) - proj_.x(west) >= 60 * s_) break;
  }
  // Every tenth line is major. g gathers rounding error as it is stepped, so the test allows half
  // a step rather than asking for an exact multiple.
  auto major = [&](double g) { return std::abs(std::remainder(g, step * 10)) < step / 2; };
  for (double g = std::ceil(west / step) * step; g <= east; g += step) {
    double x = proj_.x(g);
    canvas_.line(x, 0, x, h, major(g) ? 2 * s_ : s_, major(g) ? kGridMajor : kGridMinor);
    std::string text = degreesText(g, step);
    // Only stored here: drawing now would let grid labels take space from station and stop labels.
    gridLabels_.push_back({MapCanvas::textBounds(text, x + 3 * s_, 3 * s_, small_), text});
  }
  for (double g = std::ceil(south / step) * step; g <= north; g += step) {
    double y = proj_.y(g);
    canvas_.line(0, y, w, y, major(g) ? 2 * s_ : s_, major(g) ? kGridMajor : kGridMinor);
    std::string text = degreesText(g, step);
    gridLabels_.push_back({MapCanvas::textBounds(text, 3 * s_, y + 3 * s_, small_), text});
  }
}

void MapPainter::roads(const std::vector<RoadSegment>& segments) {
  const int w = canvas_.width(), h = canvas_.height();
  // All casings are painted before any road surface, so where roads meet no casing cuts across
  // another road. The widths of 7 and 5 points leave a rim of 1 on each side.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [from, to] : segments) {
      // Both numbers of a segment must be valid indices into data_.stops().
      const Stop& a = data_.stops()[from];
      const Stop& b = data_.stops()[to];
      double ax = proj_.x(a.lng), ay = proj_.y(a.lat), bx = proj_.x(b.lng), by = proj_.y(b.lat);
      // Skips a segment whose bounding box lies wholly outside the image.
      if (std::max(ax, bx) < 0 || std::min(ax, bx) > w || std::max(ay, by) < 0 ||
          std::min(ay, by) > h)
        continue;
      if (pass == 0)
        canvas_.line(ax, ay, bx, by, 7 * s_, kRoadCasing);
      else
        canvas_.line(ax, ay, bx, by, 5 * s_, kRoad);
    }
}

void MapPainter::stations() {
  struct Shown {
    const Station* station;
    double x, y;
  };
  std::vector<Shown> shown;
  for (const Station& st : data_.stations()) {
    // A zero coordinate counts as having no position.
    if (st.lat == 0 || st.lng == 0) continue;
    double x = proj_.x(st.lng), y = proj_.y(st.lat);
    if (inView(x, y, 30 * s_)) shown.push_back({&st, x, y});
  }
  // Every disc is painted and reserved before the first name is placed, so no name settles on a
  // neighbouring station.
  for (const Shown& sh : shown) {
    canvas_.fillCircle(sh.x, sh.y, 12 * s_, lineColour(sh.station->codes));
    canvas_.fillCircle(sh.x, sh.y, 8 * s_, 0xFFFFFF);
    reserve({sh.x - 13 * s_, sh.y - 13 * s_, sh.x + 13 * s_, sh.y + 13 * s_});
  }
  const int halo = static_cast<int>(2 * s_);
  for (const Shown& sh : shown) {
    const std::string& name = sh.station->name;
    std::vector<std::string_view> codes = splitCodes(sh.station->codes);
    Rect nameBox = MapCanvas::textBounds(name, 0, 0, large_);
    double codesWidth = MapCanvas::textBounds(sh.station->codes, 0, 0, small_).x1;
    double bw = std::max(nameBox.x1, codesWidth);
    // Height of the name, a gap and the codes row: at scale 1 that is 14 + 4 + 7 = 25.
    double bh = nameBox.y1 + 4 * s_ + 7.0 * small_;
    // Below, above, right, left; a station keeps its name even where nothing is free.
    const std::pair<double, double> spots[] = {{sh.x - bw / 2, sh.y + 16 * s_},
                                               {sh.x - bw / 2, sh.y - 16 * s_ - bh},
                                               {sh.x + 16 * s_, sh.y - bh / 2},
                                               {sh.x - 16 * s_ - bw, sh.y - bh / 2}};
    // If no spot is free the text is still drawn below, but nothing is reserved for it, so later
    // labels may overlap it.
    std::pair<double, double> spot = spots[0];
    // The spots start 16 points from the centre; less the pad of 2 that leaves 14, clear of the
    // station's own reserved 13.
    for (const auto& candidate : spots)
      if (place({candidate.first, candidate.second, candidate.first + bw, candidate.second + bh},
                2 * s_)) {
        spot = candidate;
        break;
      }
    double cx = spot.first + bw / 2;
    canvas_.text(name, cx - nameBox.x1 / 2, spot.second, large_, kStationLabel, halo);
    // Each code in the colour of its line.
    double x = cx - codesWidth / 2, y = spot.second + nameBox.y1 + 4 * s_;
    // Drawn piece by piece, each advancing x by its own width, because a single text() call has
    // only one colour.
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (i > 0) {
        canvas_.text("/", x, y, small_, kSeparator, halo);
        x += MapCanvas::textBounds("/", 0, 0, small_).x1;
      }
      canvas_.text(codes[i], x, y, small_, lineColour(codes[i]), halo);
      x += MapCanvas::textBounds(codes[i], 0, 0, small_).x1;
    }
  }
}

void MapPainter::stops() {
  for (const Stop* st : stops_) {
    double x = proj_.x(st->lng), y = proj_.y(st->lat);
    canvas_.fillCircle(x, y, 6 * s_, 0xFFFFFF);
    canvas_.fillCircle(x, y, 4.5 * s_, kStopFill);
  }
  for (const Stop* st : stops_) {
    double x = proj_.x(st->lng), y = proj_.y(st->lat);
    Rect code = MapCanvas::textBounds(st->code, 0, 0, small_);
    double tw = code.x1, th = code.y1;
    // Right, left, above, below. The 9 points less the pad of 1 stay clear of the stop's own
    // reserved 6. Unlike a station, a stop with no free spot goes without its label.
    const std::pair<double, double> spots[] = {{x + 9 * s_, y - th / 2},
                                               {x - 9 * s_ - tw, y - th / 2},
                                               {x - tw / 2, y - 9 * s_ - th},
                                               {x - tw / 2, y + 9 * s_}};
    for (auto [lx, ly] : spots)
      if (place({lx, ly, lx + tw, ly + th}, s_)) {
        canvas_.text(st->code, lx, ly, small_, kStopLabel, static_cast<int>(std::lround(1.5 * s_)));
        break;
      }
  }
  gridLabels();
}

void MapPainter::gridLabels() {
  for (const auto& [rect, text] : gridLabels_)
    if (place(rect, s_)) canvas_.text(text, rect.x0, rect.y0, small_, kGridLabel, 0);
}

// The discs are painted over whatever is there; their space was already reserved by the
// constructor.
void MapPainter::marker() {
  double x = proj_.x(request_.lng), y = proj_.y(request_.lat);
  canvas_.fillCircle(x, y + s_, 11 * s_, 0x000000, 0.25);
  canvas_.fillCircle(x, y, 10 * s_, 0xFFFFFF);
  canvas_.fillCircle(x, y, 7.5 * s_, kMarker);
  canvas_.fillCircle(x, y, 2.5 * s_, 0xFFFFFF);
}

// Sits in the bottom right corner without asking place(), so it can cover labels and should be
// painted after them.
void MapPainter::credit() {
  const std::string text = "Simulated map: bus stops and rail stations";
  Rect c = MapCanvas::textBounds(text, 0, 0, small_);
  canvas_.text(text, canvas_.width() - c.x1 - 6 * s_, canvas_.height() - c.y1 - 6 * s_, small_,
               kCredit, static_cast<int>(2 * s_));
}

}  // namespace sim
