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

// The build's day of the rail network and date of the bus snapshot (VELOMBAR_RAIL_DATE and
// VELOMBAR_BUS_SNAPSHOT_DATE of the top CMakeLists.txt): the defaults of the tools.
inline constexpr std::string_view kDefaultReleaseDate = VELOMBAR_RAIL_DATE;
inline constexpr std::string_view kDefaultSnapshotDate = VELOMBAR_BUS_SNAPSHOT_DATE;

// The release stamp of a database of the network as at `railDate` and the bus snapshot of
// `busDate` (both YYYY-MM-DD, from 2000 on): a positive number that differs whenever either
// date does. Days since 2000-01-01 of the network, times 40,000, plus those of the snapshot.
int releaseStamp(std::string_view railDate, std::string_view busDate);

std::optional<ImportError> buildStations(const Dataset& nodes, std::string_view releaseDate,
                                         Tables& out, ImportReport& report);

// Orders single station codes by line (NS, EW, CG, NE, CC, CE, DT, TE, then the LRT codes) and
// by number within a line, and joins them with "/".
std::string joinStationCodes(std::vector<std::string> codes);

// True for "YYYY-MM-DD".
bool isIsoDate(std::string_view text);

}  // namespace import_data
