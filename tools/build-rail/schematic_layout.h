#pragma once
// The schematic map: station groups and name labels placed from the stations' real
// positions the way a transit map draws them.
//
// - Every segment a line draws (between the box centres of two consecutive codes) is
//   horizontal, vertical or at 45 degrees: each segment takes the octilinear direction
//   nearest to its real bearing (two segments leaving one box never share a direction), and
//   the positions are the least-squares fit to the real ones, spread out from the city
//   centre, under those directions as (near) hard constraints and with minimum lengths.
// - Groups that overlap are pushed apart and the fit repeated until none do.
// - A light-rail segment drawn through another station's boxes, or a segment drawn against
//   its real bearing, has that segment or one beside it turned to a neighbouring direction
//   where a new fit then clears it without costing another check.
// - Each name label takes the first place around its group, in a fixed order of
//   preference, that touches no group and no label placed before it and stands no nearer
//   another group than twice its gap to its own, crossing as few line segments as it can;
//   the most crowded stations choose first. Where no place does, the group beside it is held
//   further off and the fit repeated.

#include <map>
#include <string>
#include <vector>

#include "tools/build-rail/text_widths.h"
#include "tools/import-data/tables.h"

namespace build_rail {

inline constexpr double kBoxWidth = 36;
inline constexpr double kGroupHeight = 48;
inline constexpr double kLabelSize = 20;  // the tiny font; its line box is as high

struct MapPoint {
  double x = 0;
  double y = 0;
};

struct LayoutFigures {
  int segments = 0;
  int octilinearSegments = 0;
  int groupOverlaps = 0;
  int labelOverlaps = 0;                  // with a group or another label
  int reversedSegments = 0;               // drawn against the real bearing
  int rounds = 0;                         // fits run
  std::vector<std::string> offDirection;  // "A-B" of the segments not octilinear
  // Labels nearer another group than half their gap to their own would read as that one's.
  std::vector<std::string> strayLabels;
  // "A-B by C": light-rail segments through the boxes of a station they do not stop at.
  std::vector<std::string> lightRailThrough;
};

struct SchematicLayout {
  std::map<std::string, MapPoint> groups;  // full code -> top-left corner
  std::map<std::string, MapPoint> labels;  // full code -> label's top-left corner (integers)
  LayoutFigures figures;
};

SchematicLayout layOutMap(const std::vector<import_data::StationRow>& stations,
                          const TextWidths& widths);

}  // namespace build_rail
