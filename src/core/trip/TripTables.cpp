#include "core/trip/TripTables.h"

#include <memory>
#include <utility>
#include <variant>

#include "core/SQL.h"
#include "core/ai/GraphReader.h"
#include "platform/codec/object_encoding.h"
#include "platform/device/directories.h"
#include "platform/device/whole_file.h"
#include "platform/runtime/runtime.h"
#include "platform/sql/sql_database.h"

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

// The resource is a few tens of kilobytes; anything near this is not the network.
constexpr std::size_t kMaxGraphBytes = 8 << 20;

using Slot = nlohmann::json TripTables::*;
struct Step {
  const char* statement;
  Slot slot;
};
const Step kSteps[] = {{STOPS, &TripTables::stops},
                       {SERVICES, &TripTables::services},
                       {ROUTES, &TripTables::routes},
                       {STATIONS, &TripTables::stations},
                       {HOLIDAYS, &TripTables::holidays}};

void addInstalled(TripTables& tables, const std::filesystem::path& installDir) {
  tables.rail = readRailGraph(installDir / "mrt_graph");
  tables.fares = DayFares::load(installDir / "fares", installDir / "holidays.csv");
}

struct AsyncRead {
  TripTables tables;
  std::function<void(platform::Expected<TripTables>)> done;
};

void runStep(const std::shared_ptr<AsyncRead>& read, std::size_t step) {
  if (step == std::size(kSteps)) {
    if (platform::Runtime::installed() && platform::Runtime::current().directories) {
      addInstalled(read->tables, platform::Runtime::directories().installDir());
    }
    read->done(std::move(read->tables));
    return;
  }
  SQL::instance().run(kSteps[step].statement, [read, step](const nlohmann::json& result) {
    auto data = result.find("result");
    if (data == result.end()) {
      read->done(platform::Error{"the trip tables could not be read: " +
                                 result.value("error", nlohmann::json::object()).dump()});
      return;
    }
    read->tables.*kSteps[step].slot = data->value("data", nlohmann::json::array());
    runStep(read, step + 1);
  });
}

}  // namespace

std::optional<Graph> readRailGraph(const std::filesystem::path& file) {
  Graph::registerAliases();
  platform::FileBytes bytes = platform::readFileBytes(file, kMaxGraphBytes);
  if (!bytes) return std::nullopt;
  auto decoded = platform::codec::readCompressedObject(*bytes);
  if (auto* value = std::get_if<platform::codec::ObjectValue>(&decoded)) return readGraph(*value);
  return std::nullopt;
}

platform::Expected<TripTables> readFromFile(const std::filesystem::path& database,
                                            const std::filesystem::path& installDir) {
  auto opened = platform::SqlDatabase::open(database);
  if (auto* error = std::get_if<platform::SqlError>(&opened)) {
    return platform::Error{"the database could not be opened: " + error->message};
  }
  auto& db = std::get<platform::SqlDatabase>(opened);
  TripTables tables;
  for (const Step& step : kSteps) {
    platform::SqlOutcome outcome = db.execute(step.statement);
    if (auto* error = std::get_if<platform::SqlError>(&outcome)) {
      return platform::Error{"the trip tables could not be read: " + error->message};
    }
    tables.*step.slot = nlohmann::json(std::move(std::get<platform::SqlResult>(outcome).rows));
  }
  addInstalled(tables, installDir);
  return tables;
}

void readAsync(std::function<void(platform::Expected<TripTables>)> done) {
  auto read = std::make_shared<AsyncRead>();
  read->done = std::move(done);
  runStep(read, 0);
}

}  // namespace trip_tables
