#pragma once
// A copy of the built database ten times its size, for the search indexes' tests and
// benchmarks: nine more copies of its stops, each 0.3 degrees further north (or east: the
// island's height or width and a bit) and of its services (numbers behind a letter, or a
// letter and a digit), its search indexes written again as the importer writes them.

#include <filesystem>
#include <string>

#include "platform/device/whole_file.h"
#include "platform/sql/sqlite_db.h"

namespace import_test {

enum class Stacked { NorthToSouth, EastToWest };

inline std::string searchIndexesSql() {
  const auto text = platform::readFileText(
      std::filesystem::path(VELOMBAR_SOURCE_DIR) / "tools" / "import-data" / "search_indexes.sql",
      1 << 20);
  return text ? *text : std::string();
}

// Throws platform::sqlite::Error when the copy cannot be made.
inline void makeTenfoldCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                            Stacked stacked = Stacked::NorthToSouth) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  auto db = platform::sqlite::Database::open(to, platform::sqlite::OpenMode::ReadWrite);
  const bool north = stacked == Stacked::NorthToSouth;
  db.exec(std::string("DROP TRIGGER BUS_STOPS_BOX_ADD; DROP TRIGGER BUS_STOPS_BOX_MOVE;"
                      "DROP TRIGGER BUS_STOPS_BOX_DROP; DROP TRIGGER BUS_SERVICES_NUMBER_KEY_ADD;"
                      "DROP TRIGGER BUS_SERVICES_NUMBER_KEY_RENUMBER; DROP TABLE BUS_STOPS_BOX;"
                      "DROP TABLE BUS_SERVICES_NUMBER_KEY; DROP TABLE BUS_SERVICES_NUMBER_TAILS;"
                      "WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM C WHERE I < 9) "
                      "INSERT INTO BUS_STOPS SELECT BS_CODE || '-' || I, BS_ROAD, BS_NAME, ") +
          (north ? "LATITUDE + I * 0.3, LONGITUDE" : "LATITUDE, LONGITUDE + I * 0.6") +
          " FROM BUS_STOPS, C;"
          "WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM C WHERE I < 9) "
          "INSERT OR IGNORE INTO BUS_SERVICES SELECT CASE WHEN I % 2 = 1 THEN char(64 + I) || "
          "SI_SVC_NUM ELSE char(64 + I) || I || SI_SVC_NUM END, SI_SVC_DIR, SI_BS_CODE_ST, "
          "SI_BS_CODE_END, SI_OP, SI_SVC_CAT, SI_FREQ_AM_PK, SI_FREQ_AM_OF, SI_FREQ_PM_PK, "
          "SI_FREQ_PM_OF FROM BUS_SERVICES, C;");
  db.exec(searchIndexesSql());
  db.exec("ANALYZE");
}

}  // namespace import_test
