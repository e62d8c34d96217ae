// build-rail: writes the rail network's embedded resources, "mrt_graph" and "mrt_map".
//
//   build-rail --rail DIR --out DIR [--font FILE] [--date YYYY-MM-DD] [--preview FILE]
//
// DIR holds the network's node and link lists (stations, links; .json or .csv). --font is
// the app's bitmap font (BMFont), used to measure the name labels; without it the labels are
// measured with an average character width. --date takes the network as at that day
// (default 2015-06-27, the shipped database's). --preview also writes the layout as plain
// text lines (group, label and segment rectangles), for looking at it outside the app.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/codec/object_encoding.h"
#include "platform/device/atomic_file.h"
#include "src/core/ai/MRTLines.h"
#include "tools/build-rail/rail_network.h"
#include "tools/build-rail/resources.h"
#include "tools/build-rail/schematic_layout.h"
#include "tools/build-rail/text_widths.h"
#include "tools/command_line.h"
#include "tools/import-data/rail_stations.h"

namespace {

namespace fs = std::filesystem;
using namespace build_rail;

struct Options {
  std::string rail;
  fs::path out;
  std::optional<std::string> font;
  std::string date{import_data::kDefaultReleaseDate};
  std::optional<fs::path> preview;
};

constexpr const char* kUsage =
    "usage: build-rail --rail DIR --out DIR [--font FILE] [--date YYYY-MM-DD] "
    "[--preview FILE]\n";

// The options; none when there is nothing to run, with `exitCode` set: 0 after the help, 2
// after saying what is wrong with the command line (the usage follows).
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
  Options options;
  CLI::App app("Writes the rail network's embedded resources, mrt_graph and mrt_map.",
               "build-rail");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--rail", options.rail, "folder of the network's stations and links (required)");
  app.add_option("--out", options.out, "folder the resources are written into (required)");
  app.add_option("--font", options.font, "the app's bitmap font, to measure the name labels");
  app.add_option("--date", options.date, "the network as at that day (YYYY-MM-DD)")
      ->default_str(std::string(import_data::kDefaultReleaseDate));
  app.add_option("--preview", options.preview, "also the layout as plain text lines");
  if (auto status = tools::parseCommandLine(app, argc, argv)) {
    exitCode = *status;
    return std::nullopt;
  }
  exitCode = 2;
  if (options.rail.empty() || options.out.empty()) {
    std::cerr << "build-rail: --rail and --out are required\n";
    return std::nullopt;
  }
  if (!import_data::isIsoDate(options.date)) {
    std::cerr << "build-rail: --date wants YYYY-MM-DD, not \"" << options.date << "\"\n";
    return std::nullopt;
  }
  return options;
}

bool writePreview(const fs::path& path, const RailNetwork& network, const SchematicLayout& layout,
                  const TextWidths& widths) {
  std::ostringstream out;
  for (const import_data::StationRow& station : network.stations) {
    const MapPoint& g = layout.groups.at(station.code);
    const MapPoint& l = layout.labels.at(station.code);
    out << "group " << station.code << ' ' << g.x << ' ' << g.y << '\n';
    out << "label " << station.code << ' ' << l.x << ' ' << l.y << ' '
        << widths.width(station.name, kLabelSize) << '\n';
  }
  return platform::writeTextAtomically(path, out.str()).ok();
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Options> options = parseOptions(argc, argv, exitCode);
  if (!options) {
    if (exitCode != 0) std::fputs(kUsage, stderr);
    return exitCode;
  }
  auto network = readRailNetwork(options->rail, options->date);
  if (!network) {
    std::cerr << "build-rail: " << network.error() << '\n';
    return 1;
  }
  std::optional<TextWidths> measured;
  if (options->font) measured = TextWidths::fromFontFile(*options->font);
  if (options->font && !measured) {
    std::cerr << "build-rail: cannot read the font " << *options->font << '\n';
    return 1;
  }
  const TextWidths widths = measured ? *measured : TextWidths::approximate();
  SchematicLayout layout = layOutMap(network->stations, widths);

  std::error_code error;
  fs::create_directories(options->out, error);
  // Each written beside its target and renamed: a failed run never leaves half a resource.
  for (const auto& [name, bytes] :
       {std::pair{"mrt_graph", platform::codec::writeCompressedObject(graphObject(*network))},
        std::pair{"mrt_map", platform::codec::writeCompressedObject(mapObject(layout))}}) {
    if (const platform::FileStatus written =
            platform::writeFileAtomically(options->out / name, bytes);
        !written) {
      std::cerr << "build-rail: " << written.error << '\n';
      return 1;
    }
  }
  if (options->preview && !writePreview(*options->preview, *network, layout, widths)) {
    std::cerr << "build-rail: cannot write the preview " << *options->preview << '\n';
    return 1;
  }

  const LayoutFigures& f = layout.figures;
  std::cout << "build-rail: " << network->nodes.size() << " nodes, " << network->links.size()
            << " links, " << network->stations.size()
            << " stations; layout: " << f.octilinearSegments << "/" << f.segments
            << " segments octilinear, " << f.groupOverlaps << " group overlaps, " << f.labelOverlaps
            << " label overlaps, " << f.reversedSegments << " segments against their bearing, "
            << f.rounds << " fits, " << f.strayLabels.size() << " labels nearer another group, "
            << f.lightRailThrough.size() << " light-rail segments through another station\n";
  for (const std::string& segment : f.offDirection) {
    std::cout << "build-rail: segment " << segment << " is not octilinear\n";
  }
  for (const std::string& code : f.strayLabels) {
    std::cout << "build-rail: the label of " << code << " stands nearer another group\n";
  }
  for (const std::string& crossing : f.lightRailThrough) {
    std::cout << "build-rail: light-rail segment " << crossing << '\n';
  }
  return 0;
}
