/*
 * Turns rail node records into station rows and the dates of a build into its release stamp.
 * buildStations checks each record in turn, gathers the accepted codes and position sums in a map
 * keyed by station name, then writes one row per group with joinStationCodes ordering the codes.
 * The small helpers split a code into prefix and number, and both the checks and the ordering rest
 * on them.
 */
#include "tools/import-data/rail_stations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/device/calendar.h"
#include "platform/device/iso8601.h"
#include "tools/import-data/field_reader.h"

namespace import_data {
namespace {

constexpr std::array<std::string_view, 15> kLineOrder = {
    "NS", "EW", "CG", "NE", "CC", "CE", "DT", "TE", "BP", "STC", "SE", "SW", "PTC", "PE", "PW"};

bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// The letters before the number: "NS24" -> "NS", "STC" -> "STC".
std::string_view linePrefix(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size() && isUpper(code[i])) ++i;
  return code.substr(0, i);
}

// "NS24" gives 24 and "TE22A" gives 22, as reading stops at the first non-digit; "STC" has no
// digits and gives 0.
int numberOf(std::string_view code) {
  int value = 0;
  for (char c : code.substr(linePrefix(code).size())) {
    if (!isDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A prefix not in the list gets the list's size, 15, so it sorts after every known line.
std::size_t lineRank(std::string_view prefix) {
  auto it = std::find(kLineOrder.begin(), kLineOrder.end(), prefix);
  return static_cast<std::size_t>(it - kLineOrder.begin());
}

bool isBranchNode(std::string_view code) {
  return code.size() == 2 && isUpper(code[0]) && isUpper(code[1]);
}

// A line prefix of two letters and a number (with an optional letter: "TE22A"), or a hub code
// of three letters ("STC").
bool isStationCode(std::string_view code) {
  std::string_view prefix = linePrefix(code);
  std::string_view rest = code.substr(prefix.size());
  if (prefix.size() == 3 && rest.empty()) return true;
  if (prefix.size() != 2 || rest.empty() || !isDigit(rest[0])) return false;
  std::size_t digits = 0;
  while (digits < rest.size() && isDigit(rest[digits])) ++digits;
  // For "TE22A" the rest is "22A": two digits, then exactly one capital. "TE22AB" fails because
  // two characters follow the digits.
  return digits == rest.size() || (digits + 1 == rest.size() && isUpper(rest[digits]));
}

struct StationGroup {
  std::vector<std::string> codes;
  double latitudeSum = 0;
  double longitudeSum = 0;
};

}  // namespace

int releaseStamp(std::string_view railDate, std::string_view busDate) {
  const auto days = [](std::string_view date) {
    const std::optional<platform::IsoText> iso = platform::readIsoText(date);
    // An unreadable date counts as day 0, the same as 2000-01-01.
    if (!iso) return 0LL;
    // Whole days from 2000-01-01 to the date; 2000 and on only.
    const long long since =
        static_cast<long long>(std::floor(platform::utcCalendarToMs(iso->fields) / 86'400'000.0)) -
        10'957;
    return since < 0 ? 0LL : since;
  };
  // 2015-06-27 is day 5,656, so its share is 226,240,000. The factor leaves room for 40,000
  // snapshot days before two rail days could overlap, and the 1 keeps the result above 0, which
  // Tables uses for no stamp.
  return static_cast<int>(days(railDate) * 40'000 + days(busDate) + 1);
}

bool isIsoDate(std::string_view text) {
  // The date alone: no time or zone after it.
  const std::optional<platform::IsoText> iso = platform::readIsoText(text);
  if (!iso || iso->length != 10 || text.size() != 10) return false;
  // A day the calendar has: no 2015-02-29, no month 13.
  const auto number = [&](std::size_t at, std::size_t size) {
    int value = 0;
    for (char c : text.substr(at, size)) {
      // A non-digit makes the whole part -1, so it can't pass for a real year, month or day.
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  return platform::isCalendarDate(number(0, 4), number(5, 2), number(8, 2));
}

// CC1, NS24 and NE6 have ranks 4, 0 and 3, which gives "NS24/NE6/CC1".
std::string joinStationCodes(std::vector<std::string> codes) {
  std::stable_sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
    std::string_view pa = linePrefix(a);
    std::string_view pb = linePrefix(b);
    std::size_t ra = lineRank(pa);
    std::size_t rb = lineRank(pb);
    if (ra != rb) return ra < rb;
    if (pa != pb) return pa < pb;  // lines outside the fixed order: by prefix
    // Compared as numbers, so NS9 comes before NS10, which text order would reverse. Equal numbers
    // fall back to the text: TE22 before TE22A.
    if (numberOf(a) != numberOf(b)) return numberOf(a) < numberOf(b);
    return a < b;
  });
  std::string joined;
  for (const std::string& code : codes) {
    if (!joined.empty()) joined += '/';
    joined += code;
  }
  return joined;
}

// The first bad record ends the import with an error naming it, while expected leftovers are only
// dropped and counted. Rows are added to the output after all records have passed, so an error
// leaves it untouched.
std::optional<ImportError> buildStations(const Dataset& nodes, std::string_view releaseDate,
                                         Tables& out, ImportReport& report) {
  std::map<std::string, StationGroup> stations;
  const std::string opened = "rail nodes opened after " + std::string(releaseDate);
  for (const SourceRecord& record : nodes.records) {
    FieldReader fields(record);
    std::string code = fields.text("code");
    std::string name = fields.text("name");
    double latitude = fields.real("lat");
    double longitude = fields.real("lng");
    std::string openingDate = fields.text("opening_date");
    if (fields.error()) return fields.error();
    if (name.empty()) return ImportError{record.where + ": field \"name\" is empty"};
    if (!isIsoDate(openingDate)) {
      return ImportError{record.where + ": field \"opening_date\" is not a date (\"" + openingDate +
                         "\")"};
    }
    // Must come before the station code check, which would refuse "CG" for having no number and
    // stop the import.
    if (isBranchNode(code)) {
      report.drop("MRT_STATIONS", "branch nodes that are no station code", code + " " + name);
      continue;
    }
    if (!isStationCode(code)) {
      return ImportError{record.where + ": field \"code\" is not a station code (\"" + code +
                         "\")"};
    }
    // Both dates are YYYY-MM-DD, so text order is date order. A node that opens on the release
    // date itself is kept.
    if (openingDate > releaseDate) {
      report.drop("MRT_STATIONS", opened, code);
      continue;
    }
    // The group is created only once a node has passed the checks above, so no group ends up
    // without codes and the mean below never divides by zero.
    StationGroup& group = stations[name];
    // Skipped before the sums are touched, so a repeated code doesn't weigh twice in the station's
    // position.
    if (std::find(group.codes.begin(), group.codes.end(), code) != group.codes.end()) {
      report.drop("MRT_STATIONS", "second nodes of a code where a loop or branch closes", code);
      continue;
    }
    group.codes.push_back(code);
    group.latitudeSum += latitude;
    group.longitudeSum += longitude;
  }

  // The map is ordered by name, so rows come out in name order whatever the order of the input.
  for (auto& [name, group] : stations) {
    auto count = static_cast<double>(group.codes.size());
    StationRow row{joinStationCodes(group.codes), name, group.latitudeSum / count,
                   group.longitudeSum / count};
    if (group.codes.size() > 1) report.note("interchange stations (codes joined)", row.code);
    out.stations.push_back(std::move(row));
  }
  return std::nullopt;
}

}  // namespace import_data
