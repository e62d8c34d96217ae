// How many of the database's stop names fit the Nearby screen's name box (STAGE_WIDTH - 68
// at a 320-point stage) at FONTSIZE_NORMAL without shrinking, with the font the build
// generated, and how long laying them out takes. The share is printed after the run.
//
//   VELOMBAR_FONT_DIR   a font folder to measure instead of the build's 1x one (to compare
//                       faces: point it at another build's app/assets/fonts/1x)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/display/bitmap_font.h"
#include "platform/sql/sql_database.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kNameBoxWidth = 320 - 68;
constexpr double kNameSize = 36;
constexpr double kRoadSize = 20;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

fs::path fontFolder() {
  if (const char* dir = std::getenv("VELOMBAR_FONT_DIR")) return dir;
  return fs::path(VELOMBAR_INSTALL_DIR_FOR_BENCH) / "assets" / "fonts" / "1x";
}

std::vector<std::string> column(const char* name) {
  auto opened = platform::SqlDatabase::open(fs::path(VELOMBAR_BUILD_DIR) / "data" / "20150627b.db");
  std::vector<std::string> out;
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (db == nullptr) return out;
  auto rows = db->execute(std::string("SELECT ") + name + " AS V FROM BUS_STOPS");
  if (auto* result = std::get_if<platform::SqlResult>(&rows)) {
    for (const json& row : result->rows) {
      if (row["V"].is_string()) out.push_back(row["V"].get<std::string>());
    }
  }
  return out;
}

double shareThatFits(const platform::display::BitmapFont& font,
                     const std::vector<std::string>& texts, double size) {
  platform::display::TextFormat format;
  format.size = size;
  format.wordWrap = false;
  format.hAlign = platform::display::HAlign::kLeft;
  std::size_t fits = 0;
  for (const std::string& text : texts) {
    // By width alone: the height of the line box is the font's business, measured apart.
    if (font.layout(text, kNameBoxWidth, kUnbounded, format).fits) ++fits;
  }
  return texts.empty() ? 0 : static_cast<double>(fits) / static_cast<double>(texts.size());
}

void BM_StopNamesInTheNameBox(benchmark::State& state) {
  auto font = platform::display::BitmapFont::fromFile((fontFolder() / "font.fnt").string());
  const std::vector<std::string> names = column("BS_NAME");
  const std::vector<std::string> roads = column("BS_ROAD");
  if (!font || names.empty()) {
    state.SkipWithError("no font or no database: build everything first");
    return;
  }
  double share = 0;
  for (auto _ : state) {
    share = shareThatFits(*font.value, names, kNameSize);
    benchmark::DoNotOptimize(share);
  }
  state.counters["names"] = static_cast<double>(names.size());
  std::printf(
      "\n%s: %.1f %% of %zu stop names fit %.0f points at size %.0f; %.1f %% of roads at "
      "size %.0f; line height %.1f for size %.1f\n",
      font.value->name().c_str(), share * 100, names.size(), kNameBoxWidth, kNameSize,
      shareThatFits(*font.value, roads, kRoadSize) * 100, kRoadSize, font.value->lineHeight(),
      font.value->size());
}
BENCHMARK(BM_StopNamesInTheNameBox)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
