/*
 * Builds the database in a fixed order: the old file goes, the schema is read from the source tree
 * and run, the stamp is set, the stops are inserted in one transaction, and extraSql runs last,
 * when tables and rows exist.
 */
#include "tests/support/app_database.h"

#include <cstdio>

#include "platform/sql/sqlite_db.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace testing_support {

void writeAppDatabase(const std::filesystem::path& file, std::uint32_t release, int stops,
                      const std::string& extraSql) {
  std::filesystem::remove(file);
  auto db = platform::sqlite::Database::open(file, platform::sqlite::OpenMode::Create);
  db.exec(readText(sourceDir() / "tools" / "import-data" / "schema.sql"));
  db.exec("PRAGMA user_version = " + std::to_string(release));
  platform::sqlite::Transaction transaction(db);
  auto insert = db.prepare("INSERT INTO BUS_STOPS VALUES (?1, ?2, ?3, ?4, ?5)");
  for (int i = 0; i < stops; ++i) {
    // A statement that was stepped must be reset before it takes new values.
    insert.reset();
    char code[16];
    // Pads to five digits, so stop 7 becomes 00007.
    std::snprintf(code, sizeof code, "%05d", i);
    insert.bindAll(std::string(code), "Some Road " + std::to_string(i),
                   "Opp Blk " + std::to_string(i) + " and a name long enough to fill pages",
                   1.3 + i * 1e-5, 103.8 + i * 1e-5);
    insert.step();
  }
  transaction.commit();
  if (!extraSql.empty()) db.exec(extraSql);
}

}  // namespace testing_support
