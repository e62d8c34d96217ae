#include "sim/static_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "sim/geo.h"
#include "sim/map_canvas.h"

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
constexpr std::uint32_t kMarker = 0xD93025;
// Straight lines between stops further apart than this would cut across blocks, not follow
// a road (expressway stretches), so they are left out.
constexpr double kLongestRoadM = 600;

std::optional<double> readNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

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

// Web Mercator at the request's zoom and scale, centred on the request.
class Projection {
public:
  explicit Projection(const MapRequest& r)
      : world_(256.0 * std::pow(2.0, r.zoom) * r.scale),
        cx_(worldX(r.lng)),
        cy_(worldY(r.lat)),
        halfW_(r.pixelWidth() / 2.0),
        halfH_(r.pixelHeight() / 2.0) {}

  double x(double lng) const { return worldX(lng) - cx_ + halfW_; }
  double y(double lat) const { return worldY(lat) - cy_ + halfH_; }
  double lngAt(double px) const { return (px - halfW_ + cx_) / world_ * 360.0 - 180.0; }
  double latAt(double py) const {
    double n = M_PI * (1 - 2 * (py - halfH_ + cy_) / world_);
    return std::atan(std::sinh(n)) * 180.0 / M_PI;
  }

private:
  double worldX(double lng) const { return (lng + 180.0) / 360.0 * world_; }
  double worldY(double lat) const {
    double s = std::sin(std::clamp(lat, -85.0, 85.0) * M_PI / 180.0);
    return (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * world_;
  }

  double world_, cx_, cy_, halfW_, halfH_;
};

std::string degreesText(double value, double step) {
  int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Labels are placed first come, first served: a label that would cover one already placed
// is left out.
class LabelSpace {
public:
  LabelSpace(int width, int height) : width_(width), height_(height) {}
  void reserve(const Rect& r) { taken_.push_back(r); }
  bool place(const Rect& r, double pad) {
    Rect padded{r.x0 - pad, r.y0 - pad, r.x1 + pad, r.y1 + pad};
    if (r.x0 < 0 || r.y0 < 0 || r.x1 > width_ || r.y1 > height_) return false;
    for (const Rect& t : taken_)
      if (t.overlaps(padded)) return false;
    taken_.push_back(padded);
    return true;
  }

private:
  int width_, height_;
  std::vector<Rect> taken_;
};

}  // namespace

int MapRequest::pixelWidth() const {
  return static_cast<int>(std::lround(width * scale));
}
int MapRequest::pixelHeight() const {
  return static_cast<int>(std::lround(height * scale));
}

std::optional<MapRequest> parseMapRequest(const std::optional<std::string>& center,
                                          const std::optional<std::string>& size,
                                          const std::optional<std::string>& scale,
                                          const std::optional<std::string>& zoom,
                                          std::string& error) {
  MapRequest r;
  std::size_t comma = center ? center->find(',') : std::string::npos;
  std::optional<double> lat, lng;
  if (comma != std::string::npos) {
    lat = readNumber(std::string_view(*center).substr(0, comma));
    lng = readNumber(std::string_view(*center).substr(comma + 1));
  }
  if (!lat || !lng || std::abs(*lat) > 85 || std::abs(*lng) > 180) {
    error = "center must be LAT,LNG in degrees";
    return std::nullopt;
  }
  r.lat = *lat;
  r.lng = *lng;
  if (size) {
    std::size_t x = size->find('x');
    std::optional<double> w, h;
    if (x != std::string::npos) {
      w = readNumber(std::string_view(*size).substr(0, x));
      h = readNumber(std::string_view(*size).substr(x + 1));
    }
    if (!w || !h || *w < 1 || *h < 1 || *w > 640 || *h > 640 || *w != std::floor(*w) ||
        *h != std::floor(*h)) {
      error = "size must be WIDTHxHEIGHT, each from 1 to 640";
      return std::nullopt;
    }
    r.width = static_cast<int>(*w);
    r.height = static_cast<int>(*h);
  }
  if (scale) {
    std::optional<double> s = readNumber(*scale);
    if (!s || *s < 1 || *s > 4) {
      error = "scale must be a number from 1 to 4";
      return std::nullopt;
    }
    r.scale = *s;
  }
  if (zoom) {
    std::optional<double> z = readNumber(*zoom);
    if (!z || *z < 10 || *z > 20 || *z != std::floor(*z)) {
      error = "zoom must be a whole number from 10 to 20";
      return std::nullopt;
    }
    r.zoom = static_cast<int>(*z);
  }
  return r;
}

StaticMap::StaticMap(const TransitData& data) : data_(data) {
  std::set<std::pair<int, int>> seen;
  for (const ServiceDirection& svc : data.services()) {
    for (std::size_t i = 1; i < svc.route.size(); ++i) {
      int a = svc.route[i - 1].stop, b = svc.route[i].stop;
      if (a < 0 || b < 0 || a == b) continue;
      const Stop& sa = data.stops()[a];
      const Stop& sb = data.stops()[b];
      if (!sa.placed() || !sb.placed()) continue;
      if (distanceMetres({sa.lat, sa.lng}, {sb.lat, sb.lng}) > kLongestRoadM) continue;
      if (seen.insert({std::min(a, b), std::max(a, b)}).second) segments_.push_back({a, b});
    }
  }
}

platform::Bitmap StaticMap::render(const MapRequest& request) const {
  const int w = request.pixelWidth(), h = request.pixelHeight();
  const double s = request.scale;
  const int small = std::max(1, static_cast<int>(std::lround(s)));
  const int large = small + 1;
  MapCanvas canvas(w, h, kBackground);
  Projection proj(request);
  auto inView = [&](double x, double y, double margin) {
    return x >= -margin && y >= -margin && x <= w + margin && y <= h + margin;
  };

  // Grid of round coordinates, about every 100 m at the default zoom.
  const double west = proj.lngAt(0), east = proj.lngAt(w);
  const double north = proj.latAt(0), south = proj.latAt(h);
  double step = 0.0001;
  for (double candidate : {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1}) {
    step = candidate;
    if (proj.x(west + candidate) - proj.x(west) >= 60 * s) break;
  }
  std::vector<std::pair<Rect, std::string>> gridLabels;
  for (double g = std::ceil(west / step) * step; g <= east; g += step) {
    double x = proj.x(g);
    bool major = std::abs(std::remainder(g, step * 10)) < step / 2;
    canvas.line(x, 0, x, h, major ? 2 * s : s, major ? kGridMajor : kGridMinor);
    gridLabels.push_back({MapCanvas::textBounds(degreesText(g, step), x + 3 * s, 3 * s, small),
                          degreesText(g, step)});
  }
  for (double g = std::ceil(south / step) * step; g <= north; g += step) {
    double y = proj.y(g);
    bool major = std::abs(std::remainder(g, step * 10)) < step / 2;
    canvas.line(0, y, w, y, major ? 2 * s : s, major ? kGridMajor : kGridMinor);
    gridLabels.push_back({MapCanvas::textBounds(degreesText(g, step), 3 * s, y + 3 * s, small),
                          degreesText(g, step)});
  }

  // Roads: the stretches between consecutive stops of the bus routes.
  for (int pass = 0; pass < 2; ++pass)
    for (const Segment& seg : segments_) {
      const Stop& a = data_.stops()[seg.from];
      const Stop& b = data_.stops()[seg.to];
      double ax = proj.x(a.lng), ay = proj.y(a.lat), bx = proj.x(b.lng), by = proj.y(b.lat);
      if (std::max(ax, bx) < 0 || std::min(ax, bx) > w || std::max(ay, by) < 0 ||
          std::min(ay, by) > h)
        continue;
      if (pass == 0)
        canvas.line(ax, ay, bx, by, 7 * s, kRoadCasing);
      else
        canvas.line(ax, ay, bx, by, 5 * s, kRoad);
    }

  LabelSpace labels(w, h);
  const double markerX = proj.x(request.lng), markerY = proj.y(request.lat);
  labels.reserve({markerX - 12 * s, markerY - 12 * s, markerX + 12 * s, markerY + 12 * s});

  // Stops, nearest to the centre first so their labels win.
  std::vector<const Stop*> stops;
  for (const Stop& stop : data_.stops())
    if (stop.placed() && inView(proj.x(stop.lng), proj.y(stop.lat), 20 * s)) stops.push_back(&stop);
  auto centreDistance = [&](const Stop* st) {
    return std::hypot(proj.x(st->lng) - w / 2.0, proj.y(st->lat) - h / 2.0);
  };
  std::sort(stops.begin(), stops.end(),
            [&](const Stop* a, const Stop* b) { return centreDistance(a) < centreDistance(b); });
  for (const Stop* st : stops) {
    double x = proj.x(st->lng), y = proj.y(st->lat);
    labels.reserve({x - 6 * s, y - 6 * s, x + 6 * s, y + 6 * s});
  }

  // Stations first: their names matter most.
  std::vector<std::pair<const Station*, std::pair<double, double>>> stations;
  for (const Station& st : data_.stations()) {
    if (st.lat == 0 || st.lng == 0) continue;
    double x = proj.x(st.lng), y = proj.y(st.lat);
    if (inView(x, y, 30 * s)) stations.push_back({&st, {x, y}});
  }
  for (const auto& [st, at] : stations) {
    auto [x, y] = at;
    std::uint32_t colour = lineColour(st->codes);
    canvas.fillCircle(x, y, 12 * s, colour);
    canvas.fillCircle(x, y, 8 * s, 0xFFFFFF);
    labels.reserve({x - 13 * s, y - 13 * s, x + 13 * s, y + 13 * s});
  }
  for (const auto& [st, at] : stations) {
    auto [x, y] = at;
    Rect name = MapCanvas::textBounds(st->name, 0, 0, large);
    Rect codes = MapCanvas::textBounds(st->codes, 0, 0, small);
    double bw = std::max(name.x1, codes.x1), bh = name.y1 + 4 * s + codes.y1;
    double lx = x - bw / 2, ly = y + 16 * s;
    if (!labels.place({lx, ly, lx + bw, ly + bh}, 2 * s)) {
      ly = y - 16 * s - bh;
      if (!labels.place({lx, ly, lx + bw, ly + bh}, 2 * s)) continue;
    }
    canvas.text(st->name, x - name.x1 / 2, ly, large, kStationLabel, static_cast<int>(2 * s));
    canvas.text(st->codes, x - codes.x1 / 2, ly + name.y1 + 4 * s, small, lineColour(st->codes),
                static_cast<int>(2 * s));
  }

  for (const Stop* st : stops) {
    double x = proj.x(st->lng), y = proj.y(st->lat);
    canvas.fillCircle(x, y, 6 * s, 0xFFFFFF);
    canvas.fillCircle(x, y, 4.5 * s, kStopFill);
  }
  for (const Stop* st : stops) {
    double x = proj.x(st->lng), y = proj.y(st->lat);
    Rect code = MapCanvas::textBounds(st->code, 0, 0, small);
    double tw = code.x1, th = code.y1;
    const std::pair<double, double> spots[] = {{x + 9 * s, y - th / 2},
                                               {x - 9 * s - tw, y - th / 2},
                                               {x - tw / 2, y - 9 * s - th},
                                               {x - tw / 2, y + 9 * s}};
    for (auto [lx, ly] : spots)
      if (labels.place({lx, ly, lx + tw, ly + th}, s)) {
        canvas.text(st->code, lx, ly, small, kStopLabel, static_cast<int>(std::lround(1.5 * s)));
        break;
      }
  }

  for (const auto& [rect, text] : gridLabels)
    if (labels.place(rect, s)) canvas.text(text, rect.x0, rect.y0, small, kGridLabel, 0);

  // The requested position.
  canvas.fillCircle(markerX, markerY + s, 11 * s, 0x000000, 0.25);
  canvas.fillCircle(markerX, markerY, 10 * s, 0xFFFFFF);
  canvas.fillCircle(markerX, markerY, 7.5 * s, kMarker);
  canvas.fillCircle(markerX, markerY, 2.5 * s, 0xFFFFFF);

  const std::string credit = "Simulated map: bus stops and rail stations";
  Rect c = MapCanvas::textBounds(credit, 0, 0, small);
  canvas.text(credit, w - c.x1 - 6 * s, h - c.y1 - 6 * s, small, 0x6E6A62, static_cast<int>(2 * s));
  return canvas.take();
}

std::shared_ptr<const std::vector<std::uint8_t>> StaticMap::png(const MapRequest& r) const {
  char key[160];
  std::snprintf(key, sizeof key, "%.17g,%.17g/%dx%d/%g/%d", r.lat, r.lng, r.width, r.height,
                r.scale, r.zoom);
  {
    std::lock_guard lock(cacheMutex_);
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
      if (it->first == key) {
        cache_.splice(cache_.begin(), cache_, it);
        return cache_.front().second;
      }
  }
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(platform::encodePng(render(r)));
  std::lock_guard lock(cacheMutex_);
  cache_.emplace_front(key, bytes);
  while (cache_.size() > 16) cache_.pop_back();
  return bytes;
}

HttpReply StaticMap::answer(const MapRequest& request) const {
  auto bytes = png(request);
  if (!bytes || bytes->empty()) return {500, "text/plain", "could not encode the map image", false};
  return {200, "image/png", std::string(bytes->begin(), bytes->end()), false};
}

}  // namespace sim
