#pragma once
// Landmarks (category, place, postal code) and the pre-filled cache of postal code positions.
// Postal codes are six digits; a record with another form is left out and counted, as is a
// repeated record (a repeated postal code keeps its first position).

#include <optional>
#include <string_view>

#include "tools/import-data/dataset.h"
#include "tools/import-data/import_report.h"
#include "tools/import-data/tables.h"

namespace import_data {

std::optional<ImportError> buildLandmarks(const Dataset& landmarks, Tables& out,
                                          ImportReport& report);
std::optional<ImportError> buildPostcodes(const Dataset& postcodes, Tables& out,
                                          ImportReport& report);

bool isPostcode(std::string_view text);

}  // namespace import_data
