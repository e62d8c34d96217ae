/*
 * Makes up a weather feed from the clock and a seed, for forecast areas whose names and positions
 * come from an XML file. For each area, iconAt places the rain cells for the current half hour and
 * turns the distance to the nearest one into a code, and feed writes the codes out as XML. No
 * state is kept between requests, so the same seed and moment give the same feed. mountNowcast
 * ties this to the HTTP server and lets a fault entry step in.
 */
#include "sim/nowcast.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <numbers>

#include "platform/codec/markup.h"
#include "sim/controls.h"
#include "sim/hash.h"
#include "sim/sim_clock.h"
#include "sim/singapore_time.h"

namespace sim {

namespace {

// The island from west to east, and the band of latitudes the cells wander in.
constexpr double kWest = 103.60;
constexpr double kEast = 104.05;
constexpr double kSouth = 1.28;
constexpr double kNorth = 1.44;
constexpr int kCells = 3;
constexpr double kCrossingMs = 3 * kHourMs;
// Seven hours against three for the crossing: a cell's path repeats after 21 hours, not at each
// crossing.
constexpr double kWanderMs = 7 * kHourMs;
constexpr double kSlotMs = 30 * kMinuteMs;
// Distances from a cell's centre, in km.
constexpr double kThunderKm = 1.5;
constexpr double kRainKm = 3.0;
constexpr double kShowerKm = 5.0;

// Great-circle distance by the haversine formula. Rounding can push the root just above 1, where
// asin gives NaN, hence the min.
double kmBetween(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180;
  const double dLat = (lat2 - lat1) * rad;
  const double dLon = (lon2 - lon1) * rad;
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * 6378.137 * std::asin(std::min(1.0, std::sqrt(a)));
}

const char* describe(std::string_view icon) {
  if (icon == "TS") return "Thundery Showers";
  if (icon == "RA") return "Moderate Rain";
  if (icon == "SH") return "Showers";
  if (icon == "PC") return "Partly Cloudy (Day)";
  if (icon == "PN") return "Partly Cloudy (Night)";
  if (icon == "FN") return "Fair (Night)";
  // Also the text for "FA", the clear daytime code of iconAt.
  return "Fair (Day)";
}

// "8.00 am" in Singapore time.
std::string clockText(double utcMs) {
  const platform::CalendarTime t = singaporeCalendar(utcMs);
  char text[16];
  // Hours 0 and 12 both print as 12: 00:00 is "12.00 am", 13:30 is "1.30 pm".
  std::snprintf(text, sizeof text, "%d.%02d %s", t.hour % 12 == 0 ? 12 : t.hour % 12, t.minute,
                t.hour < 12 ? "am" : "pm");
  return text;
}

}  // namespace

NowcastModel::NowcastModel(std::vector<ForecastArea> areas, std::uint64_t seed)
    : areas_(std::move(areas)), seed_(seed) {}

std::vector<ForecastArea> NowcastModel::loadAreas(const std::filesystem::path& feed) {
  std::vector<ForecastArea> areas;
  pugi::xml_document document;
  // An unreadable file gives an empty list, which mountNowcast reports and carries on with.
  if (!document.load_file(feed.c_str())) return areas;
  for (pugi::xpath_node found : document.select_nodes("//area")) {
    const pugi::xml_node area = found.node();
    const pugi::xml_attribute lat = area.attribute("lat");
    const pugi::xml_attribute lon = area.attribute("lon");
    // An area lacking its name or either coordinate is left out, as it could be neither placed nor
    // listed.
    if (!lat || !lon || !area.attribute("name")) continue;
    areas.push_back({area.attribute("name").value(), lat.as_double(), lon.as_double()});
  }
  return areas;
}

// Everything below works from the start of the half hour, not from the moment itself, so 14:47 and
// 14:31 both give the weather of 14:30.
std::string NowcastModel::iconAt(const ForecastArea& area, double utcMs) const {
  // The weather of the half hour the moment falls in.
  const double slot = std::floor(utcMs / kSlotMs) * kSlotMs;
  double nearest = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kCells; ++k) {
    // Both values depend on the seed and the cell's number but not on time, so a cell moves
    // smoothly from slot to slot.
    const double phase = Hasher(seed_).add(k).add(std::string_view("phase")).unit();
    const double wander = Hasher(seed_).add(k).add(std::string_view("lat")).unit();
    // The share of the way from west to east. Each cell starts a third further on than the one
    // before, plus a third of its own phase. With phase 0 and 10.5 crossings since the epoch, cell
    // 1 is at 10.833.
    double along = slot / kCrossingMs + phase / kCells + static_cast<double>(k) / kCells;
    // Dropping the whole crossings brings a cell that leaves in the east back in at the west:
    // 10.833 becomes 0.833, which is longitude 103.975.
    along -= std::floor(along);
    const double lon = kWest + along * (kEast - kWest);
    // The sine is mapped from -1..1 to 0..1, which keeps the cell between kSouth and kNorth.
    const double lat =
        kSouth + (kNorth - kSouth) *
                     (0.5 + 0.5 * std::sin(2 * std::numbers::pi * (slot / kWanderMs + wander)));
    nearest = std::min(nearest, kmBetween(area.lat, area.lon, lat, lon));
  }
  // The tests go from the smallest distance up, since a later one would also match a nearer cell;
  // 2 km gives "RA".
  if (nearest <= kThunderKm) return "TS";
  if (nearest <= kRainKm) return "RA";
  if (nearest <= kShowerKm) return "SH";
  const int hour = singaporeCalendar(slot).hour;
  // Day runs from 7:00 to 18:59 Singapore time.
  const bool day = hour >= 7 && hour < 19;
  // The name is hashed in so that areas differ, and the slot so that the sky stays the same within
  // a half hour.
  const bool cloudy =
      Hasher(seed_).add(static_cast<std::int64_t>(slot)).add(area.name).unit() < 0.5;
  if (day) return cloudy ? "PC" : "FA";
  return cloudy ? "PN" : "FN";
}

std::string NowcastModel::feed(double utcMs) const {
  // The issue time is the start of the slot that iconAt uses: at 14:47 the feed says "2.30 pm to
  // 4.30 pm".
  const double issued = std::floor(utcMs / kSlotMs) * kSlotMs;
  const platform::CalendarTime t = singaporeCalendar(issued);
  char issue[64];
  std::snprintf(issue, sizeof issue, "<forecastIssue date=\"%02d-%02d-%04d\" time=\"%s\"/>", t.day,
                t.month, t.year, clockText(issued).c_str());
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<channel><title>2 Hour Forecast</title><source>velombar-sim</source>"
      "<description>2 Hour Forecast</description><item><title>Nowcast Table</title>"
      "<category>Singapore Weather Conditions</category>";
  xml += issue;
  xml += "<validTime>" + clockText(issued) + " to " + clockText(issued + 2 * kHourMs) +
         "</validTime><weatherForecast>\n";
  for (const ForecastArea& area : areas_) {
    const std::string icon = iconAt(area, utcMs);
    char position[64];
    std::snprintf(position, sizeof position, "lat=\"%.8f\" lon=\"%.8f\"", area.lat, area.lon);
    // The name comes from a file and may hold markup characters, so it is escaped; the other
    // values are made here.
    xml += "<area name=\"" + platform::escapeMarkup(area.name) + "\" forecast=\"" + describe(icon) +
           "\" icon=\"" + icon + "\" " + position + "/>\n";
  }
  xml += "</weatherForecast></item></channel>\n";
  return xml;
}

HttpReply NowcastModel::answer(double utcMs) const {
  return {200, "application/xml", feed(utcMs), false};
}

// The handlers keep references to `clock` and `faults`, which must outlive the server's serving.
// The model is shared with the handler that uses it, and `answer` is copied.
void mountNowcast(httplib::Server& http, const SimClock& clock,
                  const std::filesystem::path& areasFeed, std::uint64_t seed, FaultTable& faults,
                  const FaultedAnswer& answer) {
  std::vector<ForecastArea> areas = NowcastModel::loadAreas(areasFeed);
  if (areas.empty())
    std::cerr << "velombar-sim: no forecast areas in " << areasFeed << "; the nowcast lists none\n";
  auto model = std::make_shared<NowcastModel>(std::move(areas), seed);
  http.Get("/nowcast", [model, &clock, answer](const httplib::Request&, httplib::Response& res) {
    // The clock is read inside the callback, so a reply that `answer` holds back shows the weather
    // of the moment it is built.
    const HttpReply reply = answer("nowcast", [&] { return model->answer(clock.nowMs()); });
    res.status = reply.status;
    res.set_content(reply.body, withCharset(reply.contentType));
  });
  http.Post("/__sim/nowcast", [&faults](const httplib::Request& req, httplib::Response& res) {
    std::string error;
    std::optional<Fault> fault = parseFault(req.body, error);
    // A body that cannot be read is answered with 400 and leaves the fault table as it was.
    if (!fault) {
      res.status = 400;
      res.set_content(nlohmann::json{{"error", error}}.dump(), "application/json");
      return;
    }
    // The name must match the one the GET handler passes to `answer`, or the entry would not be
    // found.
    faults.set("nowcast", *fault);
    res.set_content(nlohmann::json{{"target", "nowcast"}, {"fault", describeFault(*fault)}}.dump(),
                    "application/json");
  });
}

}  // namespace sim
