#pragma once
// Rail stations from the network's node list (one node per line code): one row per station,
// its codes joined by "/" in a fixed line order, with the network as it stood on a release
// date.
//
// - Nodes are grouped into stations by name (Dhoby Ghaut: NS24, NE6, CC1 -> "NS24/NE6/CC1").
// - A two-letter code without a number ("CG", "CE", "BP") is a branch node of the graph, not a
//   station code; a code given twice is the second node where a loop closes. Neither adds a
//   code.
// - A node whose opening date is after the release date is left out.
// - The station's position is the mean of its codes' positions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import-data/dataset.h"
#include "tools/import-data/import_report.h"
#include "tools/import-data/tables.h"

namespace import_data {

inline constexpr std::string_view kDefaultReleaseDate = "2015-06-27";

std::optional<ImportError> buildStations(const Dataset& nodes, std::string_view releaseDate,
                                         Tables& out, ImportReport& report);

// Orders single station codes by line (NS, EW, CG, NE, CC, CE, DT, TE, then the LRT codes) and
// by number within a line, and joins them with "/".
std::string joinStationCodes(std::vector<std::string> codes);

// True for "YYYY-MM-DD".
bool isIsoDate(std::string_view text);

}  // namespace import_data
