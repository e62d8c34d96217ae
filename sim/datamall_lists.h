#pragma once
// DataMall's list endpoints, played from a snapshot folder (BusStops.json, BusServices.json,
// BusRoutes.json, each a JSON array of the service's records): GET
// /ltaodataservice/{BusStops|BusServices|BusRoutes}[?$skip=N] answers the 500 records from N
// on, as {"odata.metadata": ..., "value": [...]}, as the real service pages them. So a data
// refresh (fetch-datamall, then the importer) can be rehearsed offline.

#include <cstddef>
#include <filesystem>

#include <httplib.h>

namespace sim {

inline constexpr std::size_t kDatamallPageSize = 500;
inline constexpr const char* kDatamallLists[] = {"BusStops", "BusServices", "BusRoutes"};

// Mounts the three endpoints. Without a folder (empty path) they answer 404; a dataset whose
// file is missing or unreadable answers 404 too, said once on stderr at start.
void mountDatamallLists(httplib::Server& http, const std::filesystem::path& folder);

}  // namespace sim
