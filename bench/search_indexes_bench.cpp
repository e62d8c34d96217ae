// The stop box and service-number statements, plain and on the search indexes, on the built
// database and on copies ten times its size (stops stacked north to south, and east to west).
// References in the same run: the plain box query (BUS_STOPS_POSITION, longitude first) and
// the R*Tree alone; the plain number rule (a scan of BUS_SERVICES) and an expression index on
// CAST(SI_SVC_NUM AS INTEGER) answering only its first half; and the whole rule on SQLite's
// own expression indexes, one on the number and one on each tail of 1 to 3 characters, with a
// statement for each length typed (the tail's length written into it, so its index serves):
// the same rows as the app's statement, the best an index of the table itself does. After the
// run the medians and their ratios are printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sql/sql_database.h"
#include "screens/SearchStatements.h"
#include "tests/tools/import_data/tenfold_copy.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kHalfBox = 0.003549;
constexpr const char* kPlainStopsInBox =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS "
    "WHERE LATITUDE BETWEEN ?1 AND ?2 AND LONGITUDE BETWEEN ?3 AND ?4";
// The R*Tree as it comes: its stops' rows, neither checked against the exact box nor ordered.
constexpr const char* kTreeOnly =
    "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE "
    "FROM BUS_STOPS_BOX CROSS JOIN BUS_STOPS ON BUS_STOPS.rowid = BUS_STOPS_BOX.ID "
    "WHERE MAX_LAT >= ?1 AND MIN_LAT <= ?2 AND MAX_LNG >= ?3 AND MIN_LNG <= ?4";
constexpr const char* kPlainServicesByNumber =
    "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES "
    "WHERE CAST(SI_SVC_NUM AS INTEGER) = ?1 "
    "OR (LENGTH(SI_SVC_NUM) > ?2 AND CAST(SUBSTR(SI_SVC_NUM, -?2) AS INTEGER) = ?1 "
    "AND CAST(SUBSTR(SI_SVC_NUM, -(?2 + 1)) AS INTEGER) = 0) "
    "ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC";
constexpr const char* kExpressionIndexOnly =
    "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS SVC_BS_CODE_END, "
    "SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS SVC_CAT FROM BUS_SERVICES "
    "WHERE CAST(SI_SVC_NUM AS INTEGER) = ?1 AND ?2 > 0 "
    "ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC";

// The whole rule for a number typed with `length` digits, on the expression indexes.
std::string ruleOnExpressionIndexes(int length) {
  const std::string k = std::to_string(length), k1 = std::to_string(length + 1);
  return "SELECT SI_SVC_NUM AS SVC_NUM, SI_SVC_DIR AS SVC_DIR, SI_BS_CODE_END AS "
         "SVC_BS_CODE_END, SI_BS_CODE_ST AS SVC_BS_CODE_ST, SI_OP AS SVC_OP, SI_SVC_CAT AS "
         "SVC_CAT FROM BUS_SERVICES WHERE ?2 > 0 AND (CAST(SI_SVC_NUM AS INTEGER) = ?1 OR "
         "(CAST(SUBSTR(SI_SVC_NUM, -" +
         k + ") AS INTEGER) = ?1 AND LENGTH(SI_SVC_NUM) > " + k + " AND CAST(SUBSTR(SI_SVC_NUM, -" +
         k1 + ") AS INTEGER) = 0)) ORDER BY CAST(SI_SVC_NUM AS INTEGER) DESC, SI_SVC_DIR ASC";
}

fs::path builtDatabase() {
  return fs::path(VELOMBAR_BUILD_DIR) / "data" / "20150627b.db";
}

platform::SqlDatabase open(const fs::path& file) {
  return std::get<platform::SqlDatabase>(platform::SqlDatabase::open(file));
}

void withExpressionIndex(const fs::path& file) {
  auto db = open(file);
  db.execute(
      "CREATE INDEX IF NOT EXISTS BUS_SERVICES_NUMBER_VALUE ON BUS_SERVICES "
      "(CAST(SI_SVC_NUM AS INTEGER))");
  for (int k = 1; k <= 3; ++k) {
    db.execute("CREATE INDEX IF NOT EXISTS BUS_SERVICES_NUMBER_TAIL_" + std::to_string(k) +
               " ON BUS_SERVICES (CAST(SUBSTR(SI_SVC_NUM, -" + std::to_string(k) +
               ") AS INTEGER))");
  }
  db.execute("ANALYZE");
}

// Where riders stand: the stops themselves, every 11th, in every copy.
std::vector<std::pair<double, double>> positions(platform::SqlDatabase& db) {
  std::vector<std::pair<double, double>> out;
  auto rows = std::get<platform::SqlResult>(db.execute(
      "SELECT LATITUDE, LONGITUDE FROM BUS_STOPS WHERE LATITUDE IS NOT NULL AND rowid % 11 = 0"));
  for (const json& row : rows.rows) out.emplace_back(row["LATITUDE"], row["LONGITUDE"]);
  return out;
}

void boxes(benchmark::State& state, const fs::path& file, const char* statement) {
  auto db = open(file);
  const auto places = positions(db);
  std::size_t next = 0, rows = 0;
  for (auto _ : state) {
    auto [lat, lng] = places[next++ % places.size()];
    auto outcome = db.execute(
        statement, json::array({lat - kHalfBox, lat + kHalfBox, lng - kHalfBox, lng + kHalfBox}));
    rows += std::get<platform::SqlResult>(outcome).rows.size();
  }
  benchmark::DoNotOptimize(rows);
}

// `statements`: one for every length typed (1 to 3 digits), or the same three times.
void numbers(benchmark::State& state, const fs::path& file,
             const std::vector<std::string>& statements) {
  auto db = open(file);
  int n = 1;
  std::size_t rows = 0;
  for (auto _ : state) {
    const int value = n;
    n = n % 999 + 1;
    const int length = value < 10 ? 1 : value < 100 ? 2 : 3;
    auto outcome =
        db.execute(statements[static_cast<std::size_t>(length - 1)], json::array({value, length}));
    rows += std::get<platform::SqlResult>(outcome).rows.size();
  }
  benchmark::DoNotOptimize(rows);
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& medians() const { return medians_; }

private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!fs::exists(builtDatabase())) {
    std::fprintf(stderr, "no database at %s: build the project first\n", builtDatabase().c_str());
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / "velombar-search-indexes-bench";
  fs::create_directories(dir);
  const fs::path shipped = dir / "shipped.db";
  const fs::path north = dir / "tenfold-north.db";
  const fs::path east = dir / "tenfold-east.db";
  fs::copy_file(builtDatabase(), shipped, fs::copy_options::overwrite_existing);
  import_test::makeTenfoldCopy(builtDatabase(), north, import_test::Stacked::NorthToSouth);
  import_test::makeTenfoldCopy(builtDatabase(), east, import_test::Stacked::EastToWest);
  for (const fs::path& file : {shipped, north, east}) withExpressionIndex(file);

  const std::pair<const char*, fs::path> files[] = {
      {"x1", shipped}, {"x10_north", north}, {"x10_east", east}};
  for (const auto& [size, file] : files) {
    const std::string s(size);
    const std::pair<std::string, const char*> boxRuns[] = {
        {"Box/plain/" + s, kPlainStopsInBox},
        {"Box/tree_only/" + s, kTreeOnly},
        {"Box/app/" + s, screens::statements::kStopsInBox}};
    for (const auto& [name, sql] : boxRuns) {
      benchmark::RegisterBenchmark(name.c_str(), boxes, file, sql)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMicrosecond);
    }
    auto thrice = [](const char* sql) { return std::vector<std::string>(3, sql); };
    const std::pair<std::string, std::vector<std::string>> numberRuns[] = {
        {"Number/plain/" + s, thrice(kPlainServicesByNumber)},
        {"Number/expression_index/" + s, thrice(kExpressionIndexOnly)},
        {"Number/expression_indexes/" + s,
         {ruleOnExpressionIndexes(1), ruleOnExpressionIndexes(2), ruleOnExpressionIndexes(3)}},
        {"Number/app/" + s, thrice(screens::statements::kServicesByNumber)}};
    for (const auto& [name, sql] : numberRuns) {
      benchmark::RegisterBenchmark(name.c_str(), numbers, file, sql)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& m = reporter.medians();
  auto ratio = [&](const std::string& a, const std::string& b) {
    auto x = m.find(a), y = m.find(b);
    return x != m.end() && y != m.end() && y->second > 0 ? x->second / y->second : 0.0;
  };
  for (const auto& [size, file] : files) {
    const std::string s(size);
    std::printf(
        "%-10s box: plain %.2fx the tree, app %.2fx the tree; number: plain %.2fx the "
        "expression index, app %.2fx it, app %.2fx the whole rule's expression indexes\n",
        size, ratio("Box/plain/" + s, "Box/tree_only/" + s),
        ratio("Box/app/" + s, "Box/tree_only/" + s),
        ratio("Number/plain/" + s, "Number/expression_index/" + s),
        ratio("Number/app/" + s, "Number/expression_index/" + s),
        ratio("Number/app/" + s, "Number/expression_indexes/" + s));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
