#include "tools/build-rail/schematic_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

#include "src/core/ai/MRTLines.h"
#include "tools/build-rail/dense_solver.h"
#include "tools/build-rail/ride_times.h"

namespace build_rail {
namespace {

// The projection: kilometres from the city centre, spread out near it so that the close-set
// central stations get room: a point r km out is drawn kPointsPerKm * f(r) points out.
constexpr double kCentreLat = 1.2931;  // City Hall
constexpr double kCentreLng = 103.8520;
constexpr double kPointsPerKm = 90;
// Distance at which the varying part of the spread has halved: the factor is 0.7 + 2.3 = 3 at the
// centre, 0.7 + 1.15 = 1.85 at 2.5 km, and tends to 0.7 far out.
constexpr double kSpreadKm = 2.5;

// Weights of the fit: a segment's direction is all but fixed; lengths and real positions
// pull gently.
constexpr double kDirectionWeight = 1e5;
// The weights matter relative to each other: a length counts four times as much as a projected
// coordinate, and both are tiny beside a direction, so a conflict is settled by moving stations
// rather than by tilting segments.
constexpr double kLengthWeight = 4;
constexpr double kPlaceWeight = 1;
constexpr double kApartWeight = 60;

constexpr double kGapAcross = 28;  // between groups side by side, beside their labels
constexpr double kGapAlong = 20;   // between groups one above the other
constexpr double kLightRailRoom = 24;
constexpr double kMargin = 6;  // kept between groups that are not neighbours
constexpr int kMaxRounds = 60;
// Label places: 12 around the group per ring of distance; moving out a ring costs more than
// crossing a line or two.
constexpr std::size_t kPlacesPerRing = 12;
constexpr double kRingCost = 20;
constexpr double kCrossingCost = 8;
constexpr double kStrayCost = 1e4;  // a label nearer another group than its own
constexpr double kRuleSlack = 0.5;
constexpr double kTextSlack = 6;    // points: how much narrower the app may draw a name
constexpr double kNameRoom = 12;    // points: how much further off a group beside a name moves  //
                                    // points: the measure of a text may differ by a fraction
constexpr double kTolerance = 0.5;  // points: how far a segment may be off its direction

struct Direction {
  int ux = 0;
  int uy = 0;
};
// Steps of 45 degrees in circular order, with y growing downwards, so index 2 points down the map.
// opposite() and directionAngle() rely on this order. Diagonal entries are not unit vectors: their
// squared length is 2, which fit() divides out.
constexpr std::array<Direction, 8> kDirections = {
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};

struct CodeRef {
  std::size_t station = 0;
  int slot = 0;  // the box's place in the group
};

struct Segment {
  CodeRef a, b;
  std::string codeA, codeB;
  int direction = 0;  // index into kDirections, from a to b
};

// A rectangle with (x0, y0) as its top-left corner. The comparisons are strict, so edges that just
// touch do not overlap; with a margin of 6, a gap of 5 counts as an overlap and a gap of exactly 6
// does not.
struct Rect {
  double x0, y0, x1, y1;
  bool overlaps(const Rect& o, double margin = 0) const {
    return x0 < o.x1 + margin && o.x0 < x1 + margin && y0 < o.y1 + margin && o.y0 < y1 + margin;
  }
};

// The shortest distance between two rectangles; 0 when they touch or overlap.
double gapBetween(const Rect& a, const Rect& b) {
  const double dx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double dy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return std::hypot(dx, dy);
}

double angleOf(double dx, double dy) {
  return std::atan2(dy, dx);
}

// Smallest angle between two bearings, from 0 to pi. The inputs may lie outside one turn, as
// callers add pi to reverse a bearing. For example, 180 and -170 degrees differ by 350, which
// folds to 10.
double angularGap(double a, double b) {
  double d = std::fabs(a - b);
  while (d > std::numbers::pi) d = std::fabs(d - 2 * std::numbers::pi);
  return d;
}

double directionAngle(int d) {
  return angleOf(kDirections[static_cast<std::size_t>(d)].ux,
                 kDirections[static_cast<std::size_t>(d)].uy);
}

// Adding 4 steps of 45 degrees is half a turn: 6 (up) becomes 10 % 8 = 2 (down).
int opposite(int d) {
  return (d + 4) % 8;
}

class Layout {
public:
  Layout(const std::vector<import_data::StationRow>& stations, const TextWidths& widths)
      : stations_(stations), widths_(widths) {
    for (std::size_t s = 0; s < stations.size(); ++s) {
      std::vector<std::string> codes = mrt_lines::split(stations[s].code, '/');
      slots_.push_back(static_cast<int>(codes.size()));
      for (std::size_t k = 0; k < codes.size(); ++k) {
        refs_.emplace(codes[k], CodeRef{s, static_cast<int>(k)});
      }
    }
    project();
    collectSegments();
    chooseDirections();
    mendTriangles();
  }

  SchematicLayout run() {
    settle();
    clearLightRail();
    turnReversed();
    // Names that still stand nearer another group: the two groups are pulled further apart
    // and the layout tried again, kept where fewer names do and no other check suffers.
    int stray = placeNamesCountingStray();
    for (int attempt = 0; attempt < 4 && stray > 0; ++attempt) {
      Layout trial = *this;
      trial.makeRoomForStrayNames();
      trial.settle();
      trial.clearLightRail();
      const int trialStray = trial.placeNamesCountingStray();
      if (trialStray >= stray || trial.crossings() > crossings() || !trial.noWorseThan(*this)) {
        break;
      }
      *this = std::move(trial);
      stray = trialStray;
    }
    SchematicLayout result;
    result.figures.rounds = rounds_;
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      result.groups[stations_[s].code] = place_[s];
    }
    placeLabels(result);
    measure(result);
    return result;
  }

  Layout(const Layout&) = default;
  Layout(Layout&&) = default;
  Layout& operator=(Layout&& other) noexcept {
    // The stations and widths are the same for every trial: only the layout's state moves.
    slots_ = std::move(other.slots_);
    refs_ = std::move(other.refs_);
    target_ = std::move(other.target_);
    place_ = std::move(other.place_);
    segments_ = std::move(other.segments_);
    apart_ = std::move(other.apart_);
    room_ = std::move(other.room_);
    labelRects_ = std::move(other.labelRects_);
    rounds_ = other.rounds_;
    return *this;
  }

private:
  void clearLightRail() {
    // A light-rail segment still through another station's boxes: the layout is tried again
    // with that segment, or a segment of the station it crosses, turned to a neighbouring
    // direction, and the first that clears it without costing another check is kept.
    for (int attempt = 0; attempt < 4 && crossings() > 0; ++attempt) {
      std::optional<Layout> better;
      for (std::size_t i : turnCandidates()) {
        for (int step : {1, 7}) {
          Layout trial = *this;
          if (!trial.turn(i, step)) continue;
          trial.settle();
          if (trial.crossings() < (better ? better->crossings() : crossings()) &&
              trial.noWorseThan(*this)) {
            better.emplace(std::move(trial));
          }
        }
      }
      if (!better) break;
      *this = std::move(*better);
    }
  }

  // A segment drawn against its real bearing: the layout is tried again with it, or another
  // segment of its two stations, turned to a neighbouring direction; the trial with fewest
  // such segments is kept where no other check suffers.
  void turnReversed() {
    for (int attempt = 0; attempt < 3 && checks().reversed > 0; ++attempt) {
      std::set<std::size_t> candidates;
      for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (!isReversed(segments_[i])) continue;
        for (std::size_t j = 0; j < segments_.size(); ++j) {
          for (std::size_t g : {segments_[i].a.station, segments_[i].b.station}) {
            if (segments_[j].a.station == g || segments_[j].b.station == g) candidates.insert(j);
          }
        }
      }
      std::optional<Layout> better;
      for (std::size_t i : candidates) {
        for (int step : {1, 7}) {
          Layout trial = *this;
          if (!trial.turn(i, step)) continue;
          trial.settle();
          const Checks mine = trial.checks(), now = (better ? *better : *this).checks();
          if (mine.reversed < now.reversed && mine.offDirection <= checks().offDirection &&
              mine.overlaps <= checks().overlaps && trial.crossings() <= crossings()) {
            better.emplace(std::move(trial));
          }
        }
      }
      if (!better) break;
      *this = std::move(*better);
    }
  }

  bool isReversed(const Segment& seg) const {
    MapPoint a = centreOf(seg.a, place_), b = centreOf(seg.b, place_);
    MapPoint ra = centreOf(seg.a, target_), rb = centreOf(seg.b, target_);
    return (b.x - a.x) * (rb.x - ra.x) + (b.y - a.y) * (rb.y - ra.y) <= 0;
  }

  void settle() {
    place_ = target_;
    apart_ = room_;
    for (rounds_ = 1; rounds_ <= kMaxRounds; ++rounds_) {
      fit();
      if (!pushApartOverlaps()) break;
    }
    rounds_ = std::min(rounds_, kMaxRounds);
  }

  int placeNamesCountingStray() {
    labelRects_.clear();
    SchematicLayout scratch;
    placeLabels(scratch);
    int stray = 0;
    for (const auto& [s, r] : labelRects_) stray += readsAsAnother(s, r);
    return stray;
  }

  // For each name nearer another group than its own, that group is held further off along
  // the axis they stand apart on most.
  void makeRoomForStrayNames() {
    for (const auto& [s, r] : labelRects_) {
      if (!readsAsAnother(s, r)) continue;
      std::size_t nearest = s;
      double nearestGap = 1e18;
      for (std::size_t t = 0; t < stations_.size(); ++t) {
        const double gap = gapBetween(r, groupRect(t));
        if (t != s && gap < nearestGap) nearestGap = gap, nearest = t;
      }
      const std::size_t a = std::min(s, nearest), b = std::max(s, nearest);
      const double dx = place_[b].x - place_[a].x, dy = place_[b].y - place_[a].y;
      const double cx = dx + (groupWidth(b) - groupWidth(a)) / 2;  // between the centres
      Apart room;
      room.alongX = std::fabs(cx) >= std::fabs(dy);
      const double now = room.alongX ? dx : dy;
      const double away = room.alongX ? cx : dy;
      room.distance = now + (away >= 0 ? kNameRoom : -kNameRoom);
      if (auto found = room_.find({a, b}); found != room_.end()) {
        found->second.distance += away >= 0 ? kNameRoom : -kNameRoom;
      } else {
        room_.emplace(std::make_pair(a, b), room);
      }
    }
  }

  int crossings() const {
    int n = 0;
    for (const Segment& seg : segments_) {
      if (isLightRail(seg.codeA) || isLightRail(seg.codeB)) {
        n += static_cast<int>(stationsCrossed(seg).size());
      }
    }
    return n;
  }

  struct Checks {
    int offDirection = 0, overlaps = 0, reversed = 0;
  };
  Checks checks() const {
    Checks c;
    for (const Segment& seg : segments_) {
      MapPoint a = centreOf(seg.a, place_), b = centreOf(seg.b, place_);
      const double dx = b.x - a.x, dy = b.y - a.y;
      if (!(std::fabs(dx) < kTolerance || std::fabs(dy) < kTolerance ||
            std::fabs(std::fabs(dx) - std::fabs(dy)) < kTolerance)) {
        ++c.offDirection;
      }
      MapPoint ra = centreOf(seg.a, target_), rb = centreOf(seg.b, target_);
      if (dx * (rb.x - ra.x) + dy * (rb.y - ra.y) <= 0) ++c.reversed;
    }
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      for (std::size_t t = s + 1; t < stations_.size(); ++t) {
        if (groupRect(s).overlaps(groupRect(t))) ++c.overlaps;
      }
    }
    return c;
  }
  bool noWorseThan(const Layout& other) const {
    const Checks mine = checks(), theirs = other.checks();
    return mine.offDirection <= theirs.offDirection && mine.overlaps <= theirs.overlaps &&
           mine.reversed <= theirs.reversed;
  }

  // The light-rail segments through another station, and the segments of those stations.
  std::vector<std::size_t> turnCandidates() const {
    std::set<std::size_t> candidates;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const Segment& seg = segments_[i];
      if (!isLightRail(seg.codeA) && !isLightRail(seg.codeB)) continue;
      for (std::size_t c : stationsCrossed(seg)) {
        candidates.insert(i);
        for (std::size_t j = 0; j < segments_.size(); ++j) {
          if (segments_[j].a.station == c || segments_[j].b.station == c) candidates.insert(j);
        }
      }
    }
    return {candidates.begin(), candidates.end()};
  }

  // Turns segment i by `step` eighths where both its boxes have that direction free.
  bool turn(std::size_t i, int step) {
    Segment& seg = segments_[i];
    const int nd = (seg.direction + step) % 8;
    if (boxUses(i, seg.a.station, nd) || boxUses(i, seg.b.station, opposite(nd))) return false;
    seg.direction = nd;
    return true;
  }

  double groupWidth(std::size_t s) const { return kBoxWidth * slots_[s]; }
  Rect groupRect(std::size_t s) const {
    return {place_[s].x, place_[s].y, place_[s].x + groupWidth(s), place_[s].y + kGroupHeight};
  }
  // Centre of one box, not of the whole group. In a group at x = 100, slot 1 has its centre at 100
  // + 36 + 18 = 154. The `at` argument lets the same formula serve both target_ and place_.
  MapPoint centreOf(const CodeRef& ref, const std::vector<MapPoint>& at) const {
    return {at[ref.station].x + kBoxWidth * ref.slot + kBoxWidth / 2,
            at[ref.station].y + kGroupHeight / 2};
  }

  void project() {
    // A degree of longitude shrinks with the cosine of the latitude; one factor taken at the
    // centre is used for all stations.
    const double kmPerLng = 111.32 * std::cos(kCentreLat * std::numbers::pi / 180);
    const double kmPerLat = 110.57;
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      double east = (stations_[s].longitude - kCentreLng) * kmPerLng;
      // Negated because latitude grows northwards while map y grows downwards.
      double south = -(stations_[s].latitude - kCentreLat) * kmPerLat;
      double r = std::hypot(east, south);
      // f(r) = S * asinh(r / S) * 2 - r: about twice the scale near the centre, falling to
      // about the plain scale far out.
      double spread = 0.7 + 2.3 / (1 + r / kSpreadKm);
      double x = east * spread * kPointsPerKm;
      double y = south * spread * kPointsPerKm;
      // Stores the top-left corner, shifted by half the group's size so that the middle of the
      // group falls on the projected point.
      target_.push_back({x - groupWidth(s) / 2, y - kGroupHeight / 2});
    }
  }

  void collectSegments() {
    std::set<std::pair<std::string, std::string>> seen;
    for (std::string_view line : mrt_lines::LINES) {
      std::string previous;
      for (const std::string& code : mrt_lines::split(line)) {
        // An unknown code is passed over without clearing `previous`, so the known stations on
        // either side of it are joined directly.
        if (!refs_.count(code)) continue;
        // Both orders are looked up, so a stretch shared by several lines, or listed in the other
        // direction, yields one segment.
        if (!previous.empty() && previous != code && !seen.count({previous, code}) &&
            !seen.count({code, previous})) {
          seen.insert({previous, code});
          segments_.push_back({refs_.at(previous), refs_.at(code), previous, code, 0});
        }
        previous = code;
      }
    }
  }

  // The real bearing of a segment, from the box centres at the projected places.
  double bearing(const Segment& seg) const {
    MapPoint a = centreOf(seg.a, target_);
    MapPoint b = centreOf(seg.b, target_);
    return angleOf(b.x - a.x, b.y - a.y);
  }

  // Nearest octilinear direction; then, where two segments leave one box the same way, the
  // one further off its bearing turns to its next best free direction.
  void chooseDirections() {
    for (Segment& seg : segments_) {
      double best = 10;
      for (int d = 0; d < 8; ++d) {
        double gap = angularGap(bearing(seg), directionAngle(d));
        if (gap < best) best = gap, seg.direction = d;
      }
    }
    for (int pass = 0; pass < 4; ++pass) {
      bool changed = false;
      std::map<std::string, std::vector<std::pair<std::size_t, bool>>> atCode;  // seg, leaves
      for (std::size_t i = 0; i < segments_.size(); ++i) {
        atCode[segments_[i].codeA].push_back({i, true});
        atCode[segments_[i].codeB].push_back({i, false});
      }
      for (auto& [code, incident] : atCode) {
        std::map<int, std::vector<std::pair<std::size_t, bool>>> byDirection;
        for (auto [i, leaves] : incident) {
          int d = leaves ? segments_[i].direction : opposite(segments_[i].direction);
          byDirection[d].push_back({i, leaves});
        }
        std::set<int> used;
        for (auto& [d, list] : byDirection) used.insert(d);
        for (auto& [direction, list] : byDirection) {
          const int d = direction;
          if (list.size() < 2) continue;
          // Keep the one closest to its bearing; turn the others.
          auto offBy = [&](std::pair<std::size_t, bool> e) {
            double b = bearing(segments_[e.first]);
            if (!e.second) b += std::numbers::pi;
            return angularGap(b, directionAngle(d));
          };
          std::sort(list.begin(), list.end(), [&](auto l, auto r) { return offBy(l) < offBy(r); });
          for (std::size_t j = 1; j < list.size(); ++j) {
            auto [i, leaves] = list[j];
            double b = bearing(segments_[i]) + (leaves ? 0 : std::numbers::pi);
            int bestD = -1;
            double best = 10;
            for (int nd = 0; nd < 8; ++nd) {
              if (used.count(nd)) continue;
              double gap = angularGap(b, directionAngle(nd));
              if (gap < best) best = gap, bestD = nd;
            }
            if (bestD < 0) continue;
            used.insert(bestD);
            segments_[i].direction = leaves ? bestD : opposite(bestD);
            changed = true;
          }
        }
      }
      if (!changed) break;
    }
  }

  // Whether positive lengths a, b, c give a * u1 + c * u3 = b * u2: a triangle of groups
  // drawn with these three directions closes.
  static bool closes(int d1, int d2, int d3) {
    const Direction& u1 = kDirections[static_cast<std::size_t>(d1)];
    const Direction& u2 = kDirections[static_cast<std::size_t>(d2)];
    const Direction& u3 = kDirections[static_cast<std::size_t>(d3)];
    const double det = u1.ux * u3.uy - u1.uy * u3.ux;
    if (det == 0) return false;
    const double a = (u2.ux * u3.uy - u2.uy * u3.ux) / det;
    const double c = (u1.ux * u2.uy - u1.uy * u2.ux) / det;
    return a > 1e-9 && c > 1e-9;
  }

  // The direction of segment i as it leaves group `from`.
  int leaving(std::size_t i, std::size_t from) const {
    const Segment& seg = segments_[i];
    return seg.a.station == from ? seg.direction : opposite(seg.direction);
  }

  // Two segments leaving one group the same way towards two groups that a third segment joins
  // across that way make a triangle that cannot close: the fit would bend one of them. The
  // one whose turn to a neighbouring direction closes the triangle nearest its bearing turns,
  // where its box has that direction free.
  void mendTriangles() {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      for (std::size_t j = 0; j < segments_.size(); ++j) {
        if (i == j) continue;
        const Segment& si = segments_[i];
        const Segment& sj = segments_[j];
        for (std::size_t g : {si.a.station, si.b.station}) {
          if (sj.a.station != g && sj.b.station != g) continue;
          const std::size_t h1 = si.a.station == g ? si.b.station : si.a.station;
          const std::size_t h2 = sj.a.station == g ? sj.b.station : sj.a.station;
          if (h1 == h2 || h1 == g || h2 == g) continue;
          if (leaving(i, g) != leaving(j, g)) continue;
          std::optional<std::size_t> across;
          for (std::size_t k = 0; k < segments_.size(); ++k) {
            const Segment& sk = segments_[k];
            if ((sk.a.station == h1 && sk.b.station == h2) ||
                (sk.a.station == h2 && sk.b.station == h1)) {
              across = k;
            }
          }
          if (!across) continue;
          const int d3 = leaving(*across, h1);
          if (closes(leaving(i, g), leaving(j, g), d3)) continue;
          turnToClose(i, j, g, d3);
        }
      }
    }
  }

  void turnToClose(std::size_t i, std::size_t j, std::size_t g, int d3) {
    double best = 10;
    std::optional<std::pair<std::size_t, int>> choice;
    for (std::size_t turned : {i, j}) {
      const bool first = turned == i;
      const int d = leaving(turned, g);
      for (int nd : {(d + 1) % 8, (d + 7) % 8}) {
        const int d1 = first ? nd : leaving(i, g);
        const int d2 = first ? leaving(j, g) : nd;
        if (!closes(d1, d2, d3)) continue;
        if (boxUses(turned, g, nd)) continue;
        double b = bearing(segments_[turned]);
        if (segments_[turned].a.station != g) b += std::numbers::pi;
        const double gap = angularGap(b, directionAngle(nd));
        if (gap < best) best = gap, choice = std::make_pair(turned, nd);
      }
    }
    if (!choice) return;
    Segment& seg = segments_[choice->first];
    seg.direction = seg.a.station == g ? choice->second : opposite(choice->second);
  }

  // Whether another segment leaves the box segment `i` leaves group g from in direction d.
  bool boxUses(std::size_t i, std::size_t g, int d) const {
    const Segment& seg = segments_[i];
    const std::string& code = seg.a.station == g ? seg.codeA : seg.codeB;
    for (std::size_t k = 0; k < segments_.size(); ++k) {
      if (k == i) continue;
      const Segment& other = segments_[k];
      if (other.codeA == code && other.direction == d) return true;
      if (other.codeB == code && opposite(other.direction) == d) return true;
    }
    return false;
  }

  // The shortest length along its direction at which a segment keeps its two groups apart.
  // Light-rail loops are close-set and named densely: they get room for their names.
  double minimumLength(const Segment& seg) const {
    const Direction& u = kDirections[static_cast<std::size_t>(seg.direction)];
    // Converts between the group corners, which the gap is about, and the box centres, which the
    // length is measured between.
    const double offset = kBoxWidth * (seg.b.slot - seg.a.slot);
    const double room = isLightRail(seg.codeA) || isLightRail(seg.codeB) ? kLightRailRoom : 0;
    if (u.uy == 0) {
      // From slot 1 of a two-box group rightwards to a one-box group: 72 + 28 - 36 = 64 between
      // box centres, which leaves exactly 28 between the groups. Going left, the width of b's
      // group counts instead, as b then lies on the left.
      return room + (u.ux > 0 ? groupWidth(seg.a.station) + kGapAcross + offset
                              : groupWidth(seg.b.station) + kGapAcross - offset);
    }
    // Also serves diagonals, where fit() takes the length as the step along each axis: 48 + 20 =
    // 68 down already clears the groups vertically.
    return room + kGroupHeight + kGapAlong;
  }

  // Rebuilds and solves the whole system each round. The unknowns are the groups' top-left
  // corners, x at 2s and y at 2s + 1. Every station has a pull to its projected place, so even one
  // without segments is tied down.
  void fit() {
    LeastSquares ls(2 * stations_.size());
    auto X = [](std::size_t s) { return 2 * s; };
    auto Y = [](std::size_t s) { return 2 * s + 1; };
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      ls.addTerm({{X(s), 1}}, target_[s].x, kPlaceWeight);
      ls.addTerm({{Y(s), 1}}, target_[s].y, kPlaceWeight);
    }
    for (const Segment& seg : segments_) {
      const Direction& u = kDirections[static_cast<std::size_t>(seg.direction)];
      const double off = kBoxWidth * (seg.b.slot - seg.a.slot);
      const std::size_t s = seg.a.station, t = seg.b.station;
      // Across the direction: ux * dy - uy * dx = 0, dx = Xt - Xs + off, dy = Yt - Ys.
      ls.addTerm({{Y(t), u.ux}, {Y(s), -u.ux}, {X(t), -u.uy}, {X(s), u.uy}}, u.uy * off,
                 kDirectionWeight);
      // Along it: (ux * dx + uy * dy) / |u|^2 = length.
      const double n2 = u.ux * u.ux + u.uy * u.uy;
      MapPoint a = centreOf(seg.a, target_), b = centreOf(seg.b, target_);
      // Projects the real offset onto the direction. For a diagonal with an offset of (100, 60)
      // this gives 160 / 2 = 80, meaning 80 across and 80 down. A negative value, against the
      // direction, loses to the minimum below.
      double real = ((b.x - a.x) * u.ux + (b.y - a.y) * u.uy) / n2;
      double length = std::max(real, minimumLength(seg));
      ls.addTerm({{X(t), u.ux / n2}, {X(s), -u.ux / n2}, {Y(t), u.uy / n2}, {Y(s), -u.uy / n2}},
                 length - u.ux * off / n2, kLengthWeight);
    }
    // Each term asks for an exact corner difference, not a minimum one, and stays in later fits
    // even when its pair no longer overlaps; dropping it would let the pair slide back together.
    for (const auto& [pair, apart] : apart_) {
      auto [s, t] = pair;
      std::size_t is = apart.alongX ? X(s) : Y(s), it = apart.alongX ? X(t) : Y(t);
      ls.addTerm({{it, 1}, {is, -1}}, apart.distance, kApartWeight * apart.strength);
    }
    std::vector<double> solution = ls.solve();
    if (solution.empty()) return;
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      place_[s] = {solution[X(s)], solution[Y(s)]};
    }
  }

  // Whether a horizontal segment joins groups s and t: true when it runs from s east to t,
  // false when west; none when no horizontal segment joins them.
  std::optional<bool> horizontalNeighbour(std::size_t s, std::size_t t) const {
    for (const Segment& seg : segments_) {
      const Direction& u = kDirections[static_cast<std::size_t>(seg.direction)];
      if (u.uy != 0) continue;
      if (seg.a.station == s && seg.b.station == t) return u.ux > 0;
      if (seg.a.station == t && seg.b.station == s) return u.ux < 0;
    }
    return std::nullopt;
  }

  // Adds (or strengthens) a pull apart for every overlapping pair; false when none overlap.
  bool pushApartOverlaps() {
    bool any = false;
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      for (std::size_t t = s + 1; t < stations_.size(); ++t) {
        Rect a = groupRect(s), b = groupRect(t);
        if (!a.overlaps(b, kMargin)) continue;
        any = true;
        auto key = std::make_pair(s, t);
        auto found = apart_.find(key);
        if (found != apart_.end()) {
          found->second.strength = std::min(found->second.strength * 2, 64.0);
          continue;
        }
        double overlapX = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + kMargin;
        double overlapY = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + kMargin;
        Apart apart;
        apart.alongX = overlapX < overlapY;
        // Neighbours on a line part along their segment: across it the direction holds them.
        std::optional<bool> joinedRight = horizontalNeighbour(s, t);
        if (joinedRight) {
          apart.alongX = true;
          apart.distance =
              *joinedRight ? groupWidth(s) + kMargin + 2 : -(groupWidth(t) + kMargin + 2);
        } else if (apart.alongX) {
          bool tRight = (b.x0 + b.x1) > (a.x0 + a.x1) ||
                        ((b.x0 + b.x1) == (a.x0 + a.x1) && target_[t].x >= target_[s].x);
          apart.distance = tRight ? groupWidth(s) + kMargin + 2 : -(groupWidth(t) + kMargin + 2);
        } else {
          bool tBelow = (b.y0 + b.y1) > (a.y0 + a.y1) ||
                        ((b.y0 + b.y1) == (a.y0 + a.y1) && target_[t].y >= target_[s].y);
          apart.distance = tBelow ? kGroupHeight + kMargin + 2 : -(kGroupHeight + kMargin + 2);
        }
        apart_.emplace(key, apart);
      }
    }
    return any;
  }

  // Narrows the part of the segment, from t0 to t1, that lies inside all four edges. For (0, 0) to
  // (100, 0) and a rectangle with x from 40 to 60 around y = 0, the range becomes 0.4 to 0.6, so
  // it crosses. Touching an edge counts too.
  static bool segmentCrosses(MapPoint p, MapPoint q, const Rect& r) {
    // Liang-Barsky clipping of the segment against the rectangle.
    double t0 = 0, t1 = 1, dx = q.x - p.x, dy = q.y - p.y;
    const double ps[4] = {-dx, dx, -dy, dy};
    const double qs[4] = {p.x - r.x0, r.x1 - p.x, p.y - r.y0, r.y1 - p.y};
    for (int i = 0; i < 4; ++i) {
      // Parallel to this edge, so there is no crossing to compute and dividing would be by zero;
      // the segment is either outside altogether or not limited by this edge.
      if (ps[i] == 0) {
        if (qs[i] < 0) return false;
        continue;
      }
      double t = qs[i] / ps[i];
      if (ps[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    return true;
  }

  void placeLabels(SchematicLayout& result) {
    std::vector<Rect> groups;
    for (std::size_t s = 0; s < stations_.size(); ++s) groups.push_back(groupRect(s));
    std::vector<std::pair<MapPoint, MapPoint>> lines;
    for (const Segment& seg : segments_) {
      lines.push_back({centreOf(seg.a, place_), centreOf(seg.b, place_)});
    }
    // The most crowded stations choose first.
    std::vector<std::size_t> order(stations_.size());
    std::vector<int> crowd(stations_.size(), 0);
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      order[s] = s;
      for (std::size_t t = 0; t < stations_.size(); ++t) {
        if (t != s && std::hypot(place_[s].x - place_[t].x, place_[s].y - place_[t].y) < 160) {
          ++crowd[s];
        }
      }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t l, std::size_t r) { return crowd[l] > crowd[r]; });

    for (std::size_t s : order) placeLabel(s, groups, lines);
    // A label that found no free place, or only one nearer another group, moves once the
    // others stand.
    for (int pass = 0; pass < 3; ++pass) {
      for (std::size_t s : order) {
        if (labelConflicts(s, groups) || readsAsAnother(s, labelRects_.at(s))) {
          placeLabel(s, groups, lines);
        }
      }
    }
    for (const auto& [s, rect] : labelRects_) {
      result.labels[stations_[s].code] = MapPoint{rect.x0, rect.y0};
    }
  }

  // Uses the same margins as the scoring in placeLabel(): none against groups, 1 against labels.
  // Requires that s already has a label, as at() throws otherwise.
  bool labelConflicts(std::size_t s, const std::vector<Rect>& groups) const {
    const Rect& r = labelRects_.at(s);
    for (const Rect& other : groups) {
      if (r.overlaps(other)) return true;
    }
    for (const auto& [t, other] : labelRects_) {
      if (t != s && r.overlaps(other, 1)) return true;
    }
    return false;
  }

  // Tries the places around the group in order of preference: free of groups and of the
  // other labels placed so far, crossing as few line segments as it can.
  void placeLabel(std::size_t s, const std::vector<Rect>& groups,
                  const std::vector<std::pair<MapPoint, MapPoint>>& lines) {
    const double w = std::ceil(widths_.width(stations_[s].name, kLabelSize)) + 2;
    const double h = kLabelSize;
    const Rect g = groups[s];
    const double gw = g.x1 - g.x0;
    const double boxTop = g.y0 + 16;
    std::vector<MapPoint> candidates;
    for (double far : {2.0, 14.0, 30.0, 50.0, 75.0, 100.0}) {
      candidates.push_back({g.x1 + far, boxTop - 2});                     // right
      candidates.push_back({g.x0 - w - far, boxTop - 2});                 // left
      candidates.push_back({g.x0 + gw / 2 - w / 2, g.y0 - h - far + 1});  // above
      candidates.push_back({g.x0 + gw / 2 - w / 2, g.y1 + far - 1});      // below
      candidates.push_back({g.x0, g.y0 - h - far + 1});
      candidates.push_back({g.x1 - w, g.y0 - h - far + 1});
      candidates.push_back({g.x0, g.y1 + far - 1});
      candidates.push_back({g.x1 - w, g.y1 + far - 1});
      candidates.push_back({g.x1 + far, g.y0 - h / 2});
      candidates.push_back({g.x1 + far, g.y1 - h / 2});
      candidates.push_back({g.x0 - w - far, g.y0 - h / 2});
      candidates.push_back({g.x0 - w - far, g.y1 - h / 2});
    }
    // Then places sliding along each side close to the group, for where the usual ones
    // stand nearer another group: the preferred of these costs as much as a ring further out.
    std::vector<MapPoint> sliding;
    for (double dy = -h; dy <= kGroupHeight; dy += 4) {
      sliding.push_back({g.x1 + 2, g.y0 + dy});
      sliding.push_back({g.x0 - w - 2, g.y0 + dy});
    }
    for (double dx = -w + 4; dx <= gw - 4; dx += 6) {
      sliding.push_back({g.x0 + dx, g.y0 - h - 1});
      sliding.push_back({g.x0 + dx, g.y1 + 1});
    }
    const std::size_t usual = candidates.size();
    candidates.insert(candidates.end(), sliding.begin(), sliding.end());
    double bestScore = 1e18;
    MapPoint best = candidates.front();
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      MapPoint at{std::round(candidates[c].x), std::round(candidates[c].y)};
      Rect r{at.x, at.y, at.x + w, at.y + h};
      // Nearer rings first; within a ring, the order of preference.
      const std::size_t ring = c / kPlacesPerRing;
      double score = c < usual ? static_cast<double>(c % kPlacesPerRing) +
                                     kRingCost * static_cast<double>(ring)
                               : kRingCost + static_cast<double>(c - usual) / 100;
      for (const Rect& other : groups) {
        if (r.overlaps(other)) score += 1e6;
      }
      for (const auto& [t, other] : labelRects_) {
        if (t != s && r.overlaps(other, 1)) score += 1e6;
      }
      if (readsAsAnother(s, r)) score += kStrayCost;
      for (const auto& [p, q] : lines) {
        if (segmentCrosses(p, q, Rect{r.x0 - 3, r.y0 - 3, r.x1 + 3, r.y1 + 3}))
          score += kCrossingCost;
      }
      if (score < bestScore) bestScore = score, best = at;
    }
    labelRects_[s] = Rect{best.x, best.y, best.x + w, best.y + h};
  }

  void measure(SchematicLayout& result) const {
    LayoutFigures& f = result.figures;
    for (const Segment& seg : segments_) {
      MapPoint a = centreOf(seg.a, place_), b = centreOf(seg.b, place_);
      double dx = b.x - a.x, dy = b.y - a.y;
      ++f.segments;
      if (std::fabs(dx) < kTolerance || std::fabs(dy) < kTolerance ||
          std::fabs(std::fabs(dx) - std::fabs(dy)) < kTolerance) {
        ++f.octilinearSegments;
      } else {
        f.offDirection.push_back(seg.codeA + "-" + seg.codeB);
      }
      MapPoint ra = centreOf(seg.a, target_), rb = centreOf(seg.b, target_);
      if (dx * (rb.x - ra.x) + dy * (rb.y - ra.y) <= 0) ++f.reversedSegments;
    }
    for (std::size_t s = 0; s < stations_.size(); ++s) {
      for (std::size_t t = s + 1; t < stations_.size(); ++t) {
        if (groupRect(s).overlaps(groupRect(t))) ++f.groupOverlaps;
      }
    }
    for (const auto& [s, r] : labelRects_) {
      if (readsAsAnother(s, r)) f.strayLabels.push_back(stations_[s].code);
    }
    for (const Segment& seg : segments_) {
      if (!isLightRail(seg.codeA) && !isLightRail(seg.codeB)) continue;
      for (std::size_t c : stationsCrossed(seg)) {
        f.lightRailThrough.push_back(seg.codeA + "-" + seg.codeB + " by " + stations_[c].code);
      }
    }
    std::vector<Rect> labels;
    for (const auto& [s, r] : labelRects_) labels.push_back(r);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      for (std::size_t s = 0; s < stations_.size(); ++s) {
        if (labels[i].overlaps(groupRect(s))) ++f.labelOverlaps;
      }
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        if (labels[i].overlaps(labels[j])) ++f.labelOverlaps;
      }
    }
  }

  // Whether label r of station s stands nearer another group than twice its gap to its own,
  // measured on the text itself: r keeps a little room to its right, and the app's text
  // field may measure the text a few points narrower than the sum of its advances.
  bool readsAsAnother(std::size_t s, const Rect& r) const {
    const double width = widths_.width(stations_[s].name, kLabelSize);
    for (double narrower = 0; narrower <= kTextSlack; narrower += 1) {
      const Rect text{r.x0, r.y0, r.x0 + width - narrower, r.y1};
      const double own = gapBetween(text, groupRect(s));
      for (std::size_t t = 0; t < stations_.size(); ++t) {
        if (t != s && 2 * own + kRuleSlack > gapBetween(text, groupRect(t))) return true;
      }
    }
    return false;
  }

  // The row of boxes of group s, where a line drawn through it reads as stopping there.
  Rect boxRow(std::size_t s) const {
    return {place_[s].x, place_[s].y + 16, place_[s].x + groupWidth(s), place_[s].y + 32};
  }

  // The stations whose boxes segment `seg` runs through without stopping there.
  std::vector<std::size_t> stationsCrossed(const Segment& seg) const {
    std::vector<std::size_t> crossed;
    const MapPoint p = centreOf(seg.a, place_), q = centreOf(seg.b, place_);
    for (std::size_t c = 0; c < stations_.size(); ++c) {
      if (c == seg.a.station || c == seg.b.station) continue;
      if (segmentCrosses(p, q, boxRow(c))) crossed.push_back(c);
    }
    return crossed;
  }

  // A wanted difference between the corners of t and s along one axis, negative when t lies left
  // of or above s. The map key always has s < t.
  struct Apart {
    bool alongX = true;
    double distance = 0;
    double strength = 1;
  };

  const std::vector<import_data::StationRow>& stations_;
  const TextWidths& widths_;
  std::vector<int> slots_;
  std::map<std::string, CodeRef> refs_;
  std::vector<MapPoint> target_;
  std::vector<MapPoint> place_;
  std::vector<Segment> segments_;
  std::map<std::pair<std::size_t, std::size_t>, Apart> apart_;
  std::map<std::size_t, Rect> labelRects_;
  std::map<std::pair<std::size_t, std::size_t>, Apart> room_;  // made for names; kept by fits
  int rounds_ = 0;
};

}  // namespace

SchematicLayout layOutMap(const std::vector<import_data::StationRow>& stations,
                          const TextWidths& widths) {
  return Layout(stations, widths).run();
}

}  // namespace build_rail
