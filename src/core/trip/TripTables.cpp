#include "core/trip/TripTables.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "core/ai/GraphReader.h"
#include "platform/codec/class_aliases.h"
#include "platform/codec/object_encoding.h"
#include "platform/device/whole_file.h"
#include "platform/sql/sqlite_db.h"

namespace trip_tables {

const char* const STOPS = "SELECT BS_CODE, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS";
const char* const SERVICES =
    "SELECT SI_SVC_NUM, SI_SVC_DIR, SI_SVC_CAT, SI_FREQ_AM_PK, SI_FREQ_AM_OF, SI_FREQ_PM_PK, "
    "SI_FREQ_PM_OF FROM BUS_SERVICES";
const char* const ROUTES =
    "SELECT R.SR_SVC_NUM AS N, R.SR_SVC_DIR AS D, R.SR_BS_CODE AS K, R.SR_DISTANCE AS KM, "
    "H.SH_SVC_NUM IS NOT NULL AS H, H.SH_WD_FIRST AS WF, H.SH_WD_LAST AS WL, "
    "H.SH_SAT_FIRST AS SF, H.SH_SAT_LAST AS SL, H.SH_SUN_FIRST AS UF, H.SH_SUN_LAST AS UL "
    "FROM BUS_ROUTES R LEFT JOIN BUS_HOURS H ON H.SH_SVC_NUM = R.SR_SVC_NUM AND "
    "H.SH_SVC_DIR = R.SR_SVC_DIR AND H.SH_ROUT_SEQ = R.SR_ROUT_SEQ "
    "ORDER BY R.SR_SVC_NUM, R.SR_SVC_DIR, R.SR_ROUT_SEQ";
const char* const STATIONS = "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS";
const char* const HOLIDAYS = "SELECT HOL_DATE FROM HOLIDAYS";

namespace {

using platform::sqlite::ColumnType;
using platform::sqlite::Statement;

// The resource is a few tens of kilobytes; anything near this is not the network.
constexpr std::size_t kMaxGraphBytes = 8 << 20;
constexpr int kCacheKiB = 256;
// As many rows as ROUTES gives: each route stop has at most one row of hours.
const char* const ROUTE_COUNT = "SELECT count(*) FROM BUS_ROUTES";

std::string textAt(const Statement& row, int column) {
  return row.columnType(column) == ColumnType::Text ? row.column<std::string>(column)
                                                    : std::string();
}

std::optional<double> numberAt(const Statement& row, int column) {
  const ColumnType type = row.columnType(column);
  if (type != ColumnType::Integer && type != ColumnType::Real) return std::nullopt;
  return row.column<double>(column);
}

int integerAt(const Statement& row, int column) {
  return static_cast<int>(numberAt(row, column).value_or(0));
}

// Runs one statement, handing each row to `read`.
template <class Read>
void eachRow(platform::sqlite::Database& db, const char* statement, Read read) {
  Statement rows = db.prepare(statement);
  while (rows.step()) read(rows);
}

std::optional<Graph> decodeRailGraph(const std::filesystem::path& file,
                                     const platform::codec::ClassAliases& aliases) {
  platform::FileBytes bytes = platform::readFileBytes(file, kMaxGraphBytes);
  if (!bytes) return std::nullopt;
  auto decoded = platform::codec::readCompressedObject(*bytes, aliases);
  if (auto* value = std::get_if<platform::codec::ObjectValue>(&decoded)) return readGraph(*value);
  return std::nullopt;
}

}  // namespace

std::optional<Graph> readRailGraph(const std::filesystem::path& file) {
  Graph::registerAliases();
  return decodeRailGraph(file, platform::codec::classAliases());
}

void readRows(platform::sqlite::Database& db, TripTables& tables) {
  // Every table is read once from start to end: a small page cache does, and the memory of a
  // larger one would stay with the connection until it closes.
  db.exec("PRAGMA cache_size = -" + std::to_string(kCacheKiB));
  // The route rows are most of what is read; room for all of them at once spares the copies
  // (and the peak of the old and the new block together) of a growing vector.
  eachRow(db, ROUTE_COUNT, [&](const Statement& row) {
    tables.routes.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(0, row.column<std::int64_t>(0))));
  });
  eachRow(db, STOPS, [&](const Statement& row) {
    tables.stops.push_back({textAt(row, 0), textAt(row, 1), numberAt(row, 2), numberAt(row, 3)});
  });
  eachRow(db, SERVICES, [&](const Statement& row) {
    tables.services.push_back({textAt(row, 0), integerAt(row, 1), textAt(row, 2), textAt(row, 3),
                               textAt(row, 4), textAt(row, 5), textAt(row, 6)});
  });
  eachRow(db, ROUTES, [&](const Statement& row) {
    tables.routes.push_back({textAt(row, 0), integerAt(row, 1), textAt(row, 2), numberAt(row, 3),
                             numberAt(row, 4).value_or(0) != 0, numberAt(row, 5), numberAt(row, 6),
                             numberAt(row, 7), numberAt(row, 8), numberAt(row, 9),
                             numberAt(row, 10)});
  });
  eachRow(db, STATIONS, [&](const Statement& row) {
    tables.stations.push_back({textAt(row, 0), textAt(row, 1), numberAt(row, 2), numberAt(row, 3)});
  });
  eachRow(db, HOLIDAYS, [&](const Statement& row) { tables.holidays.push_back(textAt(row, 0)); });
}

void readInstalled(TripTables& tables, const std::filesystem::path& installDir,
                   const platform::codec::ClassAliases& aliases) {
  tables.rail = decodeRailGraph(installDir / "mrt_graph", aliases);
  tables.fares = DayFares::load(installDir / "fares", installDir / "holidays.csv");
}

platform::Expected<TripTables> readFromFile(const std::filesystem::path& database,
                                            const std::filesystem::path& installDir) {
  std::optional<platform::sqlite::Database> db;
  try {
    db = platform::sqlite::Database::open(database, platform::sqlite::OpenMode::ReadOnly);
  } catch (const platform::sqlite::Error& error) {
    return platform::Error{std::string("the database could not be opened: ") + error.what()};
  }
  TripTables tables;
  try {
    readRows(*db, tables);
  } catch (const platform::sqlite::Error& error) {
    return platform::Error{std::string("the trip tables could not be read: ") + error.what()};
  }
  Graph::registerAliases();
  readInstalled(tables, installDir, platform::codec::classAliases());
  return tables;
}

}  // namespace trip_tables
