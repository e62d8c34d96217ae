// The schematic layout the build generated, over the whole map: what a rider needs to read
// it. Prints its figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "STYLES.h"
#include "core/ai/MRTLines.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/text_field.h"
#include "tests/support/paths.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace {

namespace display = platform::display;
using rail_test::XY;

// Sizes in the layout's points: each code of a station has a box this wide, side by side in one
// group, so a station with two codes takes 72 by 48.
constexpr double kBox = 36;
constexpr double kGroupHeight = 48;

// The comparisons are strict, so rectangles that merely share an edge do not overlap: 0 to 36 and
// 36 to 72 are apart. A NaN coordinate makes every comparison false, so a station without a
// position overlaps nothing here; the placement test is what reports it.
struct Rect {
  double x0, y0, x1, y1;
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// One row of the station table joined with its layout. `code` is the whole key, with codes
// separated by slashes, and `codes` holds its parts; group and label are top left corners, NaN
// where the layout has no entry.
struct Station {
  std::string code;
  std::string name;
  double latitude = 0, longitude = 0;
  XY group;
  XY label;
  std::vector<std::string> codes;
  Rect groupRect() const {
    return {group.x, group.y, group.x + kBox * static_cast<double>(codes.size()),
            group.y + kGroupHeight};
  }
};

// Whether the segment a-b passes through the rectangle (Liang-Barsky clipping).
bool crosses(XY a, XY b, const Rect& r) {
  // t0 to t1 is the part of the segment still inside the edges looked at so far, as fractions of
  // its length. For (0,0) to (10,0) against x 4 to 6, y -1 to 1, the left edge raises t0 to 0.4
  // and the right lowers t1 to 0.6, so it crosses.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this pair of edges: a segment outside can never enter, and one inside or exactly
    // on the edge is not limited by it. Skipping it also avoids dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // Touching a single corner leaves an interval of no length, which does not count as passing
  // through.
  return t1 - t0 > 1e-9;
}

// The stations of a network's database with their places in its layout; `entries` gets the
// layout's entry count.
std::vector<Station> laidOutStations(const std::filesystem::path& installDir,
                                     const std::filesystem::path& database, std::size_t& entries) {
  std::vector<Station> stations;
  std::map<std::string, XY> layout = rail_test::shippedLayout(installDir);
  entries = layout.size();
  for (const nlohmann::json& row : import_test::query(
           database, "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS")) {
    Station s;
    s.code = row["STN_CODE"];
    s.name = row["STN_NAME"];
    s.latitude = row["LATITUDE"];
    s.longitude = row["LONGITUDE"];
    s.codes = mrt_lines::split(s.code, '/');
    // The layout stores the group under the station's code and the name under the same code with
    // "_" appended. Testing count first matters because operator[] would insert a missing key and
    // hide the gap behind an ordinary position.
    s.group = layout.count(s.code) ? layout[s.code] : XY{NAN, NAN};
    s.label = layout.count(s.code + "_") ? layout[s.code + "_"] : XY{NAN, NAN};
    stations.push_back(s);
  }
  return stations;
}

// Returns a pointer into `stations`, valid while that vector is unchanged, or nullptr when no
// station has the code. Callers compare these pointers to tell whether two codes belong to the
// same station.
const Station* holdingIn(const std::vector<Station>& stations, const std::string& code) {
  for (const Station& s : stations) {
    for (const std::string& c : s.codes) {
      if (c == code) return &s;
    }
  }
  return nullptr;
}

// The middle of the box of one code, where line segments are taken to start and end. The code must
// be held by a station in the list, since neither the pointer nor the loop is checked. For a group
// at (100, 200), the second code's centre is x 100 + 36 + 18 = 154, y 224.
XY centreIn(const std::vector<Station>& stations, const std::string& code) {
  const Station* s = holdingIn(stations, code);
  std::size_t k = 0;
  while (s->codes[k] != code) ++k;
  return {s->group.x + kBox * static_cast<double>(k) + kBox / 2, s->group.y + 16 + 8};
}

// The shortest distance between two rectangles; 0 when they touch or overlap.
double gapBetween(const Rect& a, const Rect& b) {
  // On each axis at most one difference is positive, and overlap on that axis gives 0. Gaps of 3
  // across and 4 down make 5.
  const double dx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double dy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return std::hypot(dx, dy);
}

// The stations whose name stands more than half as near another group as to its own: a rider
// reads it as that one's.
std::vector<std::string> labelsNearerAnother(const std::vector<Station>& stations,
                                             const std::filesystem::path& installDir) {
  std::vector<std::string> stray;
  auto font = display::BitmapFont::fromFile((installDir / "assets/fonts/1x/font.fnt").string());
  if (!font.value) {
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the empty list returned; the test fails even though its own check of the list
    // passes.
    ADD_FAILURE() << "the app's font";
    return stray;
  }
  for (const Station& s : stations) {
    // The name is measured with the app's own text field and font, so the rectangle is as wide as
    // the drawn text rather than an estimate.
    display::TextField text(0, STYLES::FONTSIZE_TINY, s.name, font.value, STYLES::FONTSIZE_TINY);
    text.setAutoSize(display::AutoSize::kHorizontal);
    const Rect label{s.label.x, s.label.y, s.label.x + text.width(),
                     s.label.y + STYLES::FONTSIZE_TINY};
    const double own = gapBetween(label, s.groupRect());
    for (const Station& other : stations) {
      // With an own gap of 6, another group at 11 makes the name stray (12 > 11) and one at 12
      // does not. A name touching its own group has gap 0 and cannot be stray. One offender per
      // station is enough, hence the break.
      if (&other != &s && 2 * own > gapBetween(label, other.groupRect())) {
        stray.push_back(s.code + " by " + other.code);
        break;
      }
    }
  }
  return stray;
}

// rfind with position 0 can match only at the start, so this is a prefix test: "SE3" is light
// rail, "NE3" is not.
bool isLightRail(const std::string& code) {
  for (const char* prefix : {"BP", "SE", "SW", "PE", "PW", "STC", "PTC"}) {
    if (code.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// "A-B by C" for each light-rail segment drawn through the boxes of a station C it does not
// stop at.
std::vector<std::string> lightRailThroughAnother(const std::vector<Station>& stations) {
  std::vector<std::string> through;
  for (std::string_view line : mrt_lines::LINES) {
    std::string previous;
    for (const std::string& code : mrt_lines::split(line)) {
      // Codes the database does not have are skipped without moving `previous`, so the stations on
      // either side are joined directly: A, B, C with B absent gives the segment A-C.
      if (!holdingIn(stations, code)) continue;
      // One light-rail end is enough, which takes in the link between a loop and an interchange
      // listed under another line's code.
      if (!previous.empty() && previous != code && (isLightRail(previous) || isLightRail(code))) {
        const XY a = centreIn(stations, previous), b = centreIn(stations, code);
        for (const Station& s : stations) {
          if (&s == holdingIn(stations, previous) || &s == holdingIn(stations, code)) continue;
          const Rect boxes = s.groupRect();
          // Only the band from 16 to 32 points below the group's top counts as its boxes. Centres
          // lie at 24, the middle of that band, so a line through just the upper or lower third of
          // the group is accepted.
          if (crosses(a, b, {boxes.x0, boxes.y0 + 16, boxes.x1, boxes.y0 + 32})) {
            through.push_back(previous + "-" + code + " by " + s.code);
          }
        }
      }
      previous = code;
    }
  }
  return through;
}

// The separator is chosen before the item is appended, so the first item gets none and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Shares one reading of the default install's layout and database between its tests, which only
// read it. The helpers mirror holdingIn and centreIn over that shared list.
class MapLayout : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so the database query and the layout parsing are not
  // repeated for each test.
  static void SetUpTestSuite() {
    std::map<std::string, XY> layout = rail_test::shippedLayout();
    entries_ = layout.size();
    for (const nlohmann::json& row :
         import_test::query(import_test::builtDatabase(),
                            "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS")) {
      Station s;
      s.code = row["STN_CODE"];
      s.name = row["STN_NAME"];
      s.latitude = row["LATITUDE"];
      s.longitude = row["LONGITUDE"];
      s.codes = mrt_lines::split(s.code, '/');
      s.group = layout.count(s.code) ? layout[s.code] : XY{NAN, NAN};
      s.label = layout.count(s.code + "_") ? layout[s.code + "_"] : XY{NAN, NAN};
      stations_.push_back(s);
    }
  }

  // nullptr means the line lists name a code this network does not have; the tests use that to
  // skip it.
  static const Station* holding(const std::string& code) {
    for (const Station& s : stations_) {
      for (const std::string& c : s.codes) {
        if (c == code) return &s;
      }
    }
    return nullptr;
  }
  // Call only for a code that holding() finds, as the result is used unchecked.
  static XY centre(const std::string& code) {
    const Station* s = holding(code);
    std::size_t k = 0;
    while (s->codes[k] != code) ++k;
    return {s->group.x + kBox * static_cast<double>(k) + kBox / 2, s->group.y + 16 + 8};
  }

  static inline std::vector<Station> stations_;
  static inline std::size_t entries_ = 0;
};

// The other tests of the suite calculate with these positions, so a failure here can explain
// theirs. A NaN label also fails the whole-point checks, because NaN is not equal to itself.
TEST_F(MapLayout, PlacesEveryStationAndItsName) {
  ASSERT_EQ(stations_.size(), 128u);
  for (const Station& s : stations_) {
    EXPECT_FALSE(std::isnan(s.group.x)) << s.code << " has no group position";
    EXPECT_FALSE(std::isnan(s.label.x)) << s.code << " has no label position";
    EXPECT_EQ(s.label.x, std::round(s.label.x)) << s.code << ": labels stand on whole points";
    EXPECT_EQ(s.label.y, std::round(s.label.y)) << s.code;
  }
  // Each station accounts for two keys, its group and its name, so 128 stations make 256 entries.
  // Any surplus is a key that matches no station.
  EXPECT_EQ(entries_, 2 * stations_.size()) << "entries for stations that do not exist";
}

TEST_F(MapLayout, EverySegmentIsOctilinearAndFollowsTheRealBearing) {
  int segments = 0, octilinear = 0, against = 0;
  for (std::string_view line : mrt_lines::LINES) {
    std::string previous;
    for (const std::string& code : mrt_lines::split(line)) {
      if (!holding(code)) continue;
      if (!previous.empty() && previous != code) {
        XY a = centre(previous), b = centre(code);
        const double dx = b.x - a.x, dy = b.y - a.y;
        ++segments;
        // Horizontal, vertical or diagonal, within half a point: (40, -40.3) passes as a diagonal,
        // (40, 20) fails.
        const bool straight = std::fabs(dx) < 0.5 || std::fabs(dy) < 0.5 ||
                              std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.5;
        octilinear += straight;
        EXPECT_TRUE(straight) << previous << "-" << code << ": " << dx << ", " << dy;
        const Station* sa = holding(previous);
        const Station* sb = holding(code);
        // A degree of longitude is shorter than one of latitude by the cosine of the latitude, so
        // this scales both to the same measure. South is negated latitude because y grows
        // downwards on the map.
        const double east = (sb->longitude - sa->longitude) * std::cos(1.3 * M_PI / 180);
        const double south = -(sb->latitude - sa->latitude);
        // The dot product is positive while the drawn and real directions are less than 90 degrees
        // apart. Drawn 30 to the right for a station lying 0.01 degrees west gives about -0.3 and
        // fails.
        if (dx * east + dy * south <= 0) {
          ++against;
          ADD_FAILURE() << previous << "-" << code << " is drawn against its real bearing";
        }
      }
      previous = code;
    }
  }
  std::printf("layout: %d of %d segments octilinear (%.1f%%), %d against the real bearing\n",
              octilinear, segments, 100.0 * octilinear / segments, against);
  // Segments that run through the boxes of a station they do not stop at (not asserted:
  // a figure of readability).
  int through = 0;
  for (std::string_view line : mrt_lines::LINES) {
    std::string previous;
    for (const std::string& code : mrt_lines::split(line)) {
      if (!holding(code)) continue;
      if (!previous.empty() && previous != code) {
        const XY a = centre(previous), b = centre(code);
        for (const Station& s : stations_) {
          if (&s == holding(previous) || &s == holding(code)) continue;
          const Rect boxes = s.groupRect();
          // Adds one for every pair of segment and crossed station, so a segment through two
          // stations counts twice.
          through += crosses(a, b, {boxes.x0, boxes.y0 + 16, boxes.x1, boxes.y0 + 32});
        }
      }
      previous = code;
    }
  }
  std::printf("layout: %d segments run through the boxes of another station\n", through);
  // Guards against an empty success: if few codes matched the database, the loops above would
  // check almost nothing and still pass.
  EXPECT_GT(segments, 130);
}

// The loops are close-set: a loop drawn through a station reads as stopping there.
TEST_F(MapLayout, NoLightRailSegmentRunsThroughAnotherStation) {
  const std::vector<std::string> through = lightRailThroughAnother(stations_);
  EXPECT_TRUE(through.empty()) << joined(through);
}

// A name no nearer another group than twice its gap to its own reads as its own station's.
TEST_F(MapLayout, EveryNameStandsByItsOwnStation) {
  const std::vector<std::string> stray =
      labelsNearerAnother(stations_, testing_support::installDir());
  EXPECT_TRUE(stray.empty()) << joined(stray);
}

TEST_F(MapLayout, StationsKeepTheirRoughPlaceOnTheIsland) {
  // Pairs of stations more than 3 km apart east-west (north-south) keep that order.
  int pairs = 0, kept = 0;
  for (const Station& a : stations_) {
    for (const Station& b : stations_) {
      // Kilometres per degree: 0.03 degrees of longitude is about 3.3 km and counts, 0.02 is about
      // 2.2 km and does not.
      const double eastKm = (b.longitude - a.longitude) * 111.3;
      const double southKm = -(b.latitude - a.latitude) * 110.6;
      // The loops visit each pair in both orders, but only one order gives a positive distance, so
      // a pair counts at most once per axis. The comma keeps both updates under the if.
      if (eastKm > 3) ++pairs, kept += b.group.x > a.group.x;
      if (southKm > 3) ++pairs, kept += b.group.y > a.group.y;
    }
  }
  const double share = static_cast<double>(kept) / pairs;
  std::printf("layout: %d of %d far-apart pairs keep their order (%.1f%%)\n", kept, pairs,
              100 * share);
  // A schematic may bend some order to stay readable, so a small share of swapped pairs is
  // allowed.
  EXPECT_GT(share, 0.97);
}

TEST_F(MapLayout, NoGroupOrNameOverlapsAnother) {
  auto font = display::BitmapFont::fromFile(
      (testing_support::installDir() / "assets/fonts/1x/font.fnt").string());
  // Without the font no name can be measured, so the test stops here.
  ASSERT_TRUE(font.value) << "the app's font";
  std::vector<Rect> groups, labels;
  for (const Station& s : stations_) {
    groups.push_back(s.groupRect());
    display::TextField text(0, STYLES::FONTSIZE_TINY, s.name, font.value, STYLES::FONTSIZE_TINY);
    text.setAutoSize(display::AutoSize::kHorizontal);
    labels.push_back(
        {s.label.x, s.label.y, s.label.x + text.width(), s.label.y + STYLES::FONTSIZE_TINY});
  }
  int groupOverlaps = 0, labelOverlaps = 0;
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    // j starts at 0 because a name against a group is not symmetric, and j == i checks the name
    // against its own group. The two symmetric comparisons use j > i to report each pair once.
    for (std::size_t j = 0; j < stations_.size(); ++j) {
      if (j > i && groups[i].overlaps(groups[j])) {
        ++groupOverlaps;
        ADD_FAILURE() << stations_[i].code << " overlaps " << stations_[j].code;
      }
      if (labels[i].overlaps(groups[j])) {
        ++labelOverlaps;
        ADD_FAILURE() << "the name of " << stations_[i].code << " overlaps " << stations_[j].code;
      }
      if (j > i && labels[i].overlaps(labels[j])) {
        ++labelOverlaps;
        ADD_FAILURE() << "the names of " << stations_[i].code << " and " << stations_[j].code
                      << " overlap";
      }
    }
  }
  std::printf("layout: %d group overlaps, %d name overlaps\n", groupOverlaps, labelOverlaps);
}

// The release's network (179 stations): every segment octilinear and along its real
// bearing, no group or name over another, far-apart stations in their real order, no
// light-rail segment through another station and every name by its own.
TEST(ReleaseMapLayout, EverySegmentIsOctilinearAndNothingOverlaps) {
  std::size_t entries = 0;
  const std::vector<Station> stations =
      laidOutStations(testing_support::currentInstallDir(),
                      testing_support::currentDataDir() / "20150627b.db", entries);
  // Fatal, since the remaining checks mean little on a different set of stations.
  ASSERT_EQ(stations.size(), 179u);
  EXPECT_EQ(entries, 2 * stations.size());
  int segments = 0, against = 0;
  for (std::string_view line : mrt_lines::LINES) {
    std::string previous;
    for (const std::string& code : mrt_lines::split(line)) {
      if (!holdingIn(stations, code)) continue;
      if (!previous.empty() && previous != code) {
        const XY a = centreIn(stations, previous), b = centreIn(stations, code);
        const double dx = b.x - a.x, dy = b.y - a.y;
        ++segments;
        // The same half-point rule as for the default map; a missing position gives NaN, which
        // fails it as well.
        EXPECT_TRUE(std::fabs(dx) < 0.5 || std::fabs(dy) < 0.5 ||
                    std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.5)
            << previous << "-" << code << ": " << dx << ", " << dy;
        const Station* sa = holdingIn(stations, previous);
        const Station* sb = holdingIn(stations, code);
        const double east = (sb->longitude - sa->longitude) * std::cos(1.3 * M_PI / 180);
        const double south = -(sb->latitude - sa->latitude);
        if (dx * east + dy * south <= 0) {
          ++against;
          ADD_FAILURE() << previous << "-" << code << " is drawn against its real bearing";
        }
      }
      previous = code;
    }
  }
  std::printf("release layout: %d segments, %d against the real bearing\n", segments, against);
  // A higher floor than for the smaller network, again so that the loop cannot pass by matching
  // few codes.
  EXPECT_GT(segments, 200);

  auto font = display::BitmapFont::fromFile(
      (testing_support::currentInstallDir() / "assets/fonts/1x/font.fnt").string());
  ASSERT_TRUE(font.value) << "the app's font";
  std::vector<Rect> groups, labels;
  for (const Station& s : stations) {
    groups.push_back(s.groupRect());
    display::TextField text(0, STYLES::FONTSIZE_TINY, s.name, font.value, STYLES::FONTSIZE_TINY);
    text.setAutoSize(display::AutoSize::kHorizontal);
    labels.push_back(
        {s.label.x, s.label.y, s.label.x + text.width(), s.label.y + STYLES::FONTSIZE_TINY});
  }
  for (std::size_t i = 0; i < stations.size(); ++i) {
    for (std::size_t j = 0; j < stations.size(); ++j) {
      if (j > i) {
        EXPECT_FALSE(groups[i].overlaps(groups[j]))
            << stations[i].code << " overlaps " << stations[j].code;
        EXPECT_FALSE(labels[i].overlaps(labels[j]))
            << "the names of " << stations[i].code << " and " << stations[j].code;
      }
      // Outside the j > i block, so every name is compared with every group, its own included.
      EXPECT_FALSE(labels[i].overlaps(groups[j]))
          << "the name of " << stations[i].code << " overlaps " << stations[j].code;
    }
  }

  int pairs = 0, kept = 0;
  for (const Station& a : stations) {
    for (const Station& b : stations) {
      const double eastKm = (b.longitude - a.longitude) * 111.3;
      const double southKm = -(b.latitude - a.latitude) * 110.6;
      if (eastKm > 3) ++pairs, kept += b.group.x > a.group.x;
      if (southKm > 3) ++pairs, kept += b.group.y > a.group.y;
    }
  }
  std::printf("release layout: %d of %d far-apart pairs keep their order\n", kept, pairs);
  EXPECT_GT(static_cast<double>(kept) / pairs, 0.97);

  const std::vector<std::string> through = lightRailThroughAnother(stations);
  EXPECT_TRUE(through.empty()) << joined(through);
  // Names are measured with the font of the same install the layout came from.
  const std::vector<std::string> stray =
      labelsNearerAnother(stations, testing_support::currentInstallDir());
  EXPECT_TRUE(stray.empty()) << joined(stray);
}

}  // namespace
