#pragma once
// The dates of the data this build ships, as the build was told them: the bus snapshot's and
// the day the rail network is taken as at (YYYY-MM-DD).

#include <string>
#include <string_view>

namespace data_release {

std::string_view busSnapshotDate();
std::string_view railNetworkDate();
// "19 Sep 2024" for "2024-09-19"; the text itself when it is no such date.
std::string dayLabel(std::string_view isoDate);

}  // namespace data_release
