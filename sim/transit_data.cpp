#include "sim/transit_data.h"
#include "sim/well_known_addresses.h"

#include "platform/device/whole_file.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace sim {

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string textAt(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? reinterpret_cast<const char*>(text) : std::string();
}

std::string serviceKey(std::string_view number, int direction) {
  return std::string(number) + "/" + std::to_string(direction);
}

// Inflates a whole zlib stream; nullopt when the bytes are not one.
std::optional<std::vector<unsigned char>> inflateAll(const std::vector<unsigned char>& in) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  std::vector<unsigned char> out(std::max<std::size_t>(in.size() * 4, 1 << 16));
  zs.next_in = const_cast<unsigned char*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  for (;;) {
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Without room left, a buffer error only asks for more output space.
    bool full = zs.avail_out == 0;
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && full)) break;
  }
  out.resize(zs.total_out);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Far above the shipped database (some tens of megabytes).
constexpr std::size_t kMaxDatabaseBytes = std::size_t{1} << 30;

Db openDatabase(const std::filesystem::path& path, std::string& error) {
  const platform::FileBytes read = platform::readFileBytes(path, kMaxDatabaseBytes);
  if (!read) {
    error = "cannot read " + path.string();
    return nullptr;
  }
  const std::vector<std::uint8_t>& bytes = *read;
  static constexpr char kMagic[] = "SQLite format 3";
  bool plain =
      bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
  sqlite3* raw = nullptr;
  if (plain) {
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
      error = "cannot open " + path.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory");
      return nullptr;
    }
    return db;
  }
  auto inflated = inflateAll(bytes);
  if (!inflated) {
    error = path.string() + " is neither an SQLite database nor a zlib stream of one";
    return nullptr;
  }
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    error = "cannot open an in-memory database";
    return nullptr;
  }
  Db db(raw);
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(inflated->size()));
  if (!copy) {
    error = "out of memory";
    return nullptr;
  }
  std::memcpy(copy, inflated->data(), inflated->size());
  if (sqlite3_deserialize(db.get(), "main", copy, static_cast<sqlite3_int64>(inflated->size()),
                          static_cast<sqlite3_int64>(inflated->size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    error = "cannot load the inflated database: " + std::string(sqlite3_errmsg(db.get()));
    return nullptr;
  }
  return db;
}

// Runs `sql` and calls `row` for each result row; false with `error` set on failure.
template <typename RowFn>
bool forEachRow(sqlite3* db, const char* sql, std::string& error, RowFn row) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    error = std::string(sqlite3_errmsg(db)) + " in: " + sql;
    sqlite3_finalize(raw);
    return false;
  }
  Stmt stmt(raw);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) row(stmt.get());
  if (rc != SQLITE_DONE) {
    error = std::string(sqlite3_errmsg(db)) + " in: " + sql;
    return false;
  }
  return true;
}

bool hasTable(sqlite3* db, const char* name) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &raw,
                     nullptr);
  Stmt stmt(raw);
  if (!stmt) return false;
  sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

}  // namespace

std::optional<TransitData> TransitData::load(const std::filesystem::path& path,
                                             std::string& error) {
  Db db = openDatabase(path, error);
  if (!db) return std::nullopt;
  TransitData data;
  bool ok =
      forEachRow(db.get(), "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS",
                 error,
                 [&](sqlite3_stmt* s) {
                   data.addStop({textAt(s, 0), textAt(s, 1), textAt(s, 2),
                                 sqlite3_column_double(s, 3), sqlite3_column_double(s, 4)});
                 }) &&
      forEachRow(db.get(),
                 "SELECT SI_SVC_NUM, SI_SVC_DIR, SI_OP, SI_SVC_CAT, SI_BS_CODE_ST, "
                 "SI_BS_CODE_END, SI_FREQ_AM_PK, SI_FREQ_AM_OF, SI_FREQ_PM_PK, SI_FREQ_PM_OF "
                 "FROM BUS_SERVICES",
                 error,
                 [&](sqlite3_stmt* s) {
                   ServiceDirection svc;
                   svc.number = textAt(s, 0);
                   svc.direction = sqlite3_column_int(s, 1);
                   svc.op = textAt(s, 2);
                   svc.category = textAt(s, 3);
                   svc.firstStop = textAt(s, 4);
                   svc.lastStop = textAt(s, 5);
                   for (int i = 0; i < 4; ++i) svc.headways[i] = textAt(s, 6 + i);
                   data.addService(std::move(svc));
                 }) &&
      forEachRow(db.get(),
                 "SELECT SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE, SR_DISTANCE "
                 "FROM BUS_ROUTES",
                 error, [&](sqlite3_stmt* s) {
                   data.addRouteStop(
                       textAt(s, 0), sqlite3_column_int(s, 1),
                       {sqlite3_column_int(s, 2), textAt(s, 3), sqlite3_column_double(s, 4), -1});
                 });
  if (!ok) return std::nullopt;
  // The rail, landmark and postcode tables only feed the map labels and the geocoder.
  if (hasTable(db.get(), "MRT_STATIONS") &&
      !forEachRow(db.get(), "SELECT STN_CODE, STN_NAME, LATITUDE, LONGITUDE FROM MRT_STATIONS",
                  error, [&](sqlite3_stmt* s) {
                    data.addStation({textAt(s, 0), textAt(s, 1), sqlite3_column_double(s, 2),
                                     sqlite3_column_double(s, 3)});
                  }))
    return std::nullopt;
  if (hasTable(db.get(), "LANDMARKS") &&
      !forEachRow(db.get(), "SELECT CAT, PLACE, POSTCODE FROM LANDMARKS", error,
                  [&](sqlite3_stmt* s) {
                    data.addLandmark({textAt(s, 0), textAt(s, 1), textAt(s, 2)});
                  }))
    return std::nullopt;
  if (hasTable(db.get(), "POSTCODES") &&
      !forEachRow(db.get(), "SELECT POSTCODE, LATITUDE, LONGITUDE FROM POSTCODES", error,
                  [&](sqlite3_stmt* s) {
                    data.addPostcode(textAt(s, 0),
                                     {sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)});
                  }))
    return std::nullopt;
  addWellKnownAddresses(data);
  data.finish();
  return data;
}

const Stop* TransitData::stop(std::string_view code) const {
  auto it = stopIndex_.find(std::string(code));
  return it == stopIndex_.end() ? nullptr : &stops_[it->second];
}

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
  stopIndex_.emplace(stop.code, static_cast<int>(stops_.size()));
  stops_.push_back(std::move(stop));
}

void TransitData::addStation(Station station) {
  stations_.push_back(std::move(station));
}

void TransitData::addService(ServiceDirection service) {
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
  postcodes_.emplace(std::move(code), position);
}

void TransitData::finish() {
  calls_.clear();
  for (int s = 0; s < static_cast<int>(services_.size()); ++s) {
    ServiceDirection& svc = services_[s];
    std::stable_sort(svc.route.begin(), svc.route.end(),
                     [](const RouteStop& a, const RouteStop& b) { return a.seq < b.seq; });
    for (int r = 0; r < static_cast<int>(svc.route.size()); ++r) {
      RouteStop& rs = svc.route[r];
      auto it = stopIndex_.find(rs.code);
      rs.stop = it == stopIndex_.end() ? -1 : it->second;
      // Riders board where the route starts, or at any stop that is not where it ends.
      if (rs.seq == 1 || rs.code != svc.lastStop) calls_[rs.code].push_back({s, r});
    }
  }
}

}  // namespace sim
