/*
 * Fills the in-memory transport data from a database file and answers lookups on it. load() opens
 * the file, turns table rows into structs, hands them to the add methods and ends with finish(),
 * which orders the routes and builds the boarding index. Rows refer to one another by position in
 * the vectors, and the hash maps translate codes into those positions. Services must therefore be
 * added before their route rows, and callsAt() finds nothing until finish() has run. The const
 * lookups change nothing, so they can be shared between threads once building is over.
 */
#include "sim/transit_data.h"
#include "sim/well_known_addresses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/codec/zlib_stream.h"
#include "platform/device/calendar.h"
#include "platform/device/whole_file.h"
#include "platform/sql/sqlite_db.h"

namespace sim {

namespace {

using platform::sqlite::Database;
using platform::sqlite::Statement;

// Service "10" in direction 1 becomes "10/1". The slash keeps pairs apart that would otherwise run
// together: "1" with 11 and "11" with 1.
std::string serviceKey(std::string_view number, int direction) {
  return std::string(number) + "/" + std::to_string(direction);
}

// Far above the shipped database (some tens of megabytes).
constexpr std::size_t kMaxDatabaseBytes = std::size_t{1} << 30;

// The format is decided by the content, not by the file name. Failure at any stage returns nullopt
// with a message that names the stage.
std::optional<Database> openDatabase(const std::filesystem::path& path, std::string& error) {
  const platform::FileBytes read = platform::readFileBytes(path, kMaxDatabaseBytes);
  if (!read) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  const std::vector<std::uint8_t>& bytes = *read;
  // The array's terminating zero counts: sizeof gives 16, the full length of the SQLite header
  // string, which ends in a zero byte itself.
  static constexpr char kMagic[] = "SQLite format 3";
  bool plain =
      bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
  // SQLite opens a plain file by its path; the bytes read above serve only for the header test.
  if (plain) {
    try {
      return Database::open(path, platform::sqlite::OpenMode::ReadOnly);
    } catch (const platform::sqlite::Error& e) {
      error = "cannot open " + path.string() + ": " + e.what();
      return std::nullopt;
    }
  }
  // Anything without the header lands here, including a file shorter than 16 bytes. The limit
  // applies to the inflated size too, since a small stream can expand enormously.
  auto inflated = platform::codec::inflateZlib(bytes, kMaxDatabaseBytes);
  if (!inflated) {
    error = path.string() + " is neither an SQLite database nor a zlib stream of one";
    return std::nullopt;
  }
  try {
    return Database::inMemoryCopy(*inflated);
  } catch (const platform::sqlite::Error& e) {
    error = "cannot load the inflated database: " + std::string(e.what());
    return std::nullopt;
  }
}

// Runs `sql` and calls `row` for each result row; false with `error` set on failure.
template <typename RowFn>
bool forEachRow(Database& db, const char* sql, std::string& error, RowFn row) {
  // Rows handled before an error stay handled, so a caller must discard its partial result on
  // false, as load() does. An sqlite Error thrown inside `row` ends the loop in the same way.
  try {
    Statement stmt = db.prepare(sql);
    while (stmt.step()) row(stmt);
    return true;
  } catch (const platform::sqlite::Error& e) {
    error = std::string(e.what()) + " in: " + sql;
    return false;
  }
}

// Neither route query asks for an order; finish() sorts each route by its sequence number.
constexpr const char* kRoutes =
    "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE FROM BUS_ROUTES";
// Column 5 says whether the stop has an hours row at all.
constexpr const char* kRoutesWithHours =
    "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE, "
    "SH_SVC_NUM IS NOT NULL, SH_WD_FIRST, SH_WD_LAST, SH_SAT_FIRST, SH_SAT_LAST, SH_SUN_FIRST, "
    "SH_SUN_LAST FROM BUS_ROUTES LEFT JOIN BUS_HOURS ON SH_SVC_NUM = SR_SVC_NUM AND "
    "SH_SVC_DIR = SR_SVC_DIR AND SH_ROUT_SEQ = SR_ROUT_SEQ";

// Days since 1970-01-01 of a "YYYY-MM-DD" date.
std::optional<long long> dayNumberOf(const std::string& date) {
  int year = 0, month = 0, day = 0;
  // sscanf stops after the third number, so text following the date is ignored. "1970-01-02" gives
  // day 1.
  if (std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day) != 3 ||
      !platform::isCalendarDate(year, month, day))
    return std::nullopt;
  return static_cast<long long>(
      std::floor(platform::utcCalendarToMs({year, month, day, 0, 0, 0, 0}) / 86'400'000.0));
}

// A failed query counts as a missing table, so the optional data is skipped instead of failing the
// load.
bool hasTable(Database& db, const char* name) {
  try {
    return db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?")
        .bind(1, name)
        .step();
  } catch (const platform::sqlite::Error&) {
    return false;
  }
}

}  // namespace

std::optional<TransitData> TransitData::load(const std::filesystem::path& path,
                                             std::string& error) {
  auto db = openDatabase(path, error);
  if (!db) return std::nullopt;
  TransitData data;
  // The && chain stops at the first failure, which keeps that query's message in `error`. Services
  // come before routes because addRouteStop() drops rows whose service is not yet indexed.
  bool ok =
      forEachRow(
          *db, "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS", error,
          [&](const Statement& s) {
            data.addStop({s.column<std::string>(0), s.column<std::string>(1),
                          s.column<std::string>(2), s.column<double>(3), s.column<double>(4)});
          }) &&
      forEachRow(*db,
                 "SELECT SI_SVC_NUM, SI_SVC_DIR, SI_OP, SI_SVC_CAT, SI_BS_CODE_ST, "
                 "SI_BS_CODE_END, SI_FREQ_AM_PK, SI_FREQ_AM_OF, SI_FREQ_PM_PK, SI_FREQ_PM_OF "
                 "FROM BUS_SERVICES",
                 error,
                 [&](const Statement& s) {
                   ServiceDirection svc;
                   svc.number = s.column<std::string>(0);
                   svc.direction = s.column<int>(1);
                   svc.op = s.column<std::string>(2);
                   svc.category = s.column<std::string>(3);
                   svc.firstStop = s.column<std::string>(4);
                   svc.lastStop = s.column<std::string>(5);
                   // Columns 6 to 9 follow the order of Period, so the index can be used as a
                   // Period value.
                   for (int i = 0; i < 4; ++i) svc.headways[i] = s.column<std::string>(6 + i);
                   data.addService(std::move(svc));
                 }) &&
      forEachRow(
          *db, hasTable(*db, "BUS_HOURS") ? kRoutesWithHours : kRoutes, error,
          [&](const Statement& s) {
            RouteStop stop{s.column<int>(2), s.column<std::string>(3), s.column<double>(4), -1};
            if (s.columnCount() > 5 && s.column<std::optional<int>>(5)) {
              std::array<DayHours, 3> hours;
              for (int d = 0; d < 3; ++d) {
                // Each day type takes two columns: weekday 6 and 7, Saturday 8 and 9, Sunday 10
                // and 11. A NULL becomes an empty optional.
                hours[d] = {s.column<std::optional<int>>(6 + 2 * d),
                            s.column<std::optional<int>>(7 + 2 * d)};
              }
              stop.hours = hours;
            }
            data.addRouteStop(s.column<std::string>(0), s.column<int>(1), std::move(stop));
          });
  if (!ok) return std::nullopt;
  if (hasTable(*db, "HOLIDAYS") &&
      !forEachRow(*db, "SELECT HOL_DATE FROM HOLIDAYS", error, [&](const Statement& s) {
        // A holiday whose date cannot be parsed is skipped without failing the load.
        if (std::optional<long long> day = dayNumberOf(s.column<std::string>(0)))
          data.addHoliday(*day);
      }))
    return std::nullopt;
  // The rail, landmark and postcode tables only feed the map labels and the geocoder.
  if (hasTable(*db, "MRT_STATIONS") &&
      !forEachRow(*db, "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS", error,
                  [&](const Statement& s) {
                    data.addStation({s.column<std::string>(0), s.column<std::string>(1),
                                     s.column<double>(2), s.column<double>(3)});
                  }))
    return std::nullopt;
  if (hasTable(*db, "LANDMARKS") &&
      !forEachRow(
          *db, "SELECT CAT, PLACE, POSTCODE FROM LANDMARKS", error, [&](const Statement& s) {
            data.addLandmark(
                {s.column<std::string>(0), s.column<std::string>(1), s.column<std::string>(2)});
          }))
    return std::nullopt;
  if (hasTable(*db, "POSTCODES") &&
      !forEachRow(
          *db, "SELECT POSTCODE, LATITUDE, LONGITUDE FROM POSTCODES", error,
          [&](const Statement& s) {
            data.addPostcode(s.column<std::string>(0), {s.column<double>(1), s.column<double>(2)});
          }))
    return std::nullopt;
  addWellKnownAddresses(data);
  data.finish();
  return data;
}

// Day 0 gives 4, Thursday. Adding 7 after the first remainder keeps days before 1970 in range: day
// -5 gives -1, then 6, Saturday.
DayType TransitData::dayType(long long day) const {
  // 1970-01-01 was a Thursday.
  const long long weekday = ((day + 4) % 7 + 7) % 7;  // Sunday 0
  // Holidays are tested before Saturday, so a holiday falling on a Saturday gets Sunday hours.
  if (weekday == 0 || holidays_.contains(day)) return DayType::Sunday;
  return weekday == 6 ? DayType::Saturday : DayType::Weekday;
}

// The pointer leads into stops_, so a later addStop() can invalidate it.
const Stop* TransitData::stop(std::string_view code) const {
  auto it = stopIndex_.find(std::string(code));
  return it == stopIndex_.end() ? nullptr : &stops_[it->second];
}

// An unknown code yields a shared empty vector, which lets the function return a reference in
// every case.
const std::vector<StopCall>& TransitData::callsAt(std::string_view code) const {
  static const std::vector<StopCall> kNone;
  auto it = calls_.find(std::string(code));
  return it == calls_.end() ? kNone : it->second;
}

std::optional<LatLng> TransitData::postcode(std::string_view code) const {
  auto it = postcodes_.find(std::string(code));
  if (it == postcodes_.end()) return std::nullopt;
  return it->second;
}

void TransitData::addStop(Stop stop) {
  // The size before push_back is the new stop's index. emplace keeps the first entry, so a
  // repeated code still resolves to the earlier stop.
  stopIndex_.emplace(stop.code, static_cast<int>(stops_.size()));
  stops_.push_back(std::move(stop));
}

void TransitData::addStation(Station station) {
  stations_.push_back(std::move(station));
}

void TransitData::addService(ServiceDirection service) {
  // With a repeated number and direction, route rows go to the first entry.
  serviceIndex_.emplace(serviceKey(service.number, service.direction),
                        static_cast<int>(services_.size()));
  services_.push_back(std::move(service));
}

void TransitData::addRouteStop(std::string_view number, int direction, RouteStop routeStop) {
  auto it = serviceIndex_.find(serviceKey(number, direction));
  // Route rows of a service the services table lacks drop out, as in the app's join.
  if (it == serviceIndex_.end()) return;
  services_[it->second].route.push_back(std::move(routeStop));
}

void TransitData::addLandmark(Landmark landmark) {
  landmarks_.push_back(std::move(landmark));
}

void TransitData::addPostcode(std::string code, LatLng position) {
  // The first position added for a postcode stays; later ones are ignored.
  postcodes_.emplace(std::move(code), position);
}

void TransitData::finish() {
  // Starting from an empty index lets finish() run again after more data is added, without
  // doubling the calls.
  calls_.clear();
  for (int s = 0; s < static_cast<int>(services_.size()); ++s) {
    ServiceDirection& svc = services_[s];
    // Sorting must precede the loop below, because each StopCall stores a position in the sorted
    // route. Equal sequence numbers keep the order in which they were added.
    std::stable_sort(svc.route.begin(), svc.route.end(),
                     [](const RouteStop& a, const RouteStop& b) { return a.seq < b.seq; });
    for (int r = 0; r < static_cast<int>(svc.route.size()); ++r) {
      RouteStop& rs = svc.route[r];
      auto it = stopIndex_.find(rs.code);
      // A stop missing from the stops table gets -1 but can still be listed in calls_ under its
      // code.
      rs.stop = it == stopIndex_.end() ? -1 : it->second;
      // Riders board where the route starts, or at any stop that is not where it ends.
      if (rs.seq == 1 || rs.code != svc.lastStop) calls_[rs.code].push_back({s, r});
    }
  }
}

}  // namespace sim
