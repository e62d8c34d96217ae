/*
 * Finds the fare for a trip from the table that applies on the day of travel. `load` reads the
 * dated fare files and the holiday list, and keeps the dates of files that failed beside the
 * revisions that worked. A fare query first asks whether the built-in tables serve the day, and
 * otherwise goes through `inForce` to one revision. Dates are compared as zero-padded
 * year-month-day text throughout, whose text order is also time order. Where no table is known the
 * answer is none, not a fare from an older table.
 */
#include "net/DayFares.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "net/API.h"
#include "platform/device/calendar.h"
#include "platform/device/whole_file.h"

namespace {

// 1 << 20 is 1,048,576 bytes, the limit handed to the reader for each fare file and for the
// holiday file.
constexpr std::size_t kMaxTableBytes = 1 << 20;

std::optional<std::string> dateOfFileName(const std::string& name) {
  // fares_YYYY-MM-DD.csv
  constexpr std::string_view kPrefix = "fares_";
  constexpr std::string_view kSuffix = ".csv";
  // The length must be exactly 6 + 10 + 4 = 20, which also keeps the two substring positions below
  // inside the name.
  if (name.size() != kPrefix.size() + 10 + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  std::string date = name.substr(kPrefix.size(), 10);
  int year = 0, month = 0, day = 0;
  char tail = 0;
  // Exactly three conversions must succeed. The trailing %c catches leftovers: "2015-1-123" has
  // the right length, but reads as 2015, 1, 12 and a spare '3', four in all, and is refused.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 ||
      !platform::isCalendarDate(year, month, day)) {
    return std::nullopt;
  }
  return date;
}

}  // namespace

TravelDay TravelDay::at(double ms, const std::set<std::string, std::less<>>& holidays) {
  const platform::CalendarTime t = platform::singaporeCalendar(ms);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  TravelDay day;
  day.date = text;
  day.minuteOfDay = t.hour * 60 + t.minute;
  // 1970-01-01 was a Thursday.
  const long long weekday = ((platform::singaporeDayNumber(ms) % 7) + 7 + 3) % 7;  // 0 Monday
  // Day number 0 gives (0 + 7 + 3) % 7 = 3, a Thursday. The extra 7 keeps the remainder from going
  // negative before 1970: day -1 gives 2, a Wednesday. Values 0 to 4 are Monday to Friday.
  day.weekday = weekday < 5;
  day.publicHoliday = holidays.count(day.date) != 0;
  return day;
}

DayFares::DayFares(std::vector<FareRevision> revisions, std::set<std::string, std::less<>> holidays)
    : mRevisions(std::move(revisions)), mHolidays(std::move(holidays)) {
  // `inForce` keeps the last revision that matches, so it depends on this ascending order.
  std::sort(mRevisions.begin(), mRevisions.end(), [](const FareRevision& a, const FareRevision& b) {
    return a.effective() < b.effective();
  });
}

DayFares DayFares::load(const std::filesystem::path& folder,
                        const std::filesystem::path& holidaysFile) {
  std::vector<FareRevision> revisions;
  std::vector<std::string> problems;
  std::vector<std::string> unreadable;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // A folder that cannot be opened sets `error` and gives no files. If a later step fails, the
  // loop ends with the files found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the order of the reported problems repeatable.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const std::optional<std::string> date = dateOfFileName(file.filename().string());
    if (!date) continue;
    platform::Expected<std::string> text = platform::readFileText(file, kMaxTableBytes);
    if (!text) {
      problems.push_back(text.error());
      // The date is kept as well as the message, because `inForce` must know from which day a
      // table is lacking.
      unreadable.push_back(*date);
      continue;
    }
    platform::Expected<FareRevision> revision = FareRevision::parse(*text, *date);
    if (!revision) {
      problems.push_back(revision.error());
      unreadable.push_back(*date);
      continue;
    }
    revisions.push_back(std::move(*revision));
  }

  std::set<std::string, std::less<>> holidays;
  // If the holiday file cannot be read, the set stays empty and no day counts as a public holiday.
  if (platform::Expected<std::string> text = platform::readFileText(holidaysFile, kMaxTableBytes)) {
    std::string_view rest = *text;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
      // Rows start with their date; the header does not.
      if (line.size() >= 11 && line[4] == '-' && line[7] == '-' && line[10] == ',') {
        holidays.emplace(line.substr(0, 10));
      }
    }
  }
  DayFares fares(std::move(revisions), std::move(holidays));
  fares.mProblems = std::move(problems);
  fares.mUnreadable = std::move(unreadable);
  return fares;
}

// Say readable tables A and C and an unreadable B start in the order A, B, C. A date between A and
// B gets A, one between B and C gets none, and one from C on gets C. Days served by the built-in
// tables also give null, so callers must test for those first to tell the two cases apart.
const FareRevision* DayFares::inForce(std::string_view date) const {
  if (builtInTablesServe(date)) return nullptr;
  const FareRevision* found = nullptr;
  for (const FareRevision& revision : mRevisions) {
    if (revision.effective() <= date) found = &revision;
  }
  // A later revision in force that could not be read: its fares are unknown.
  for (const std::string& start : mUnreadable) {
    if (start <= date && (!found || start > found->effective())) return nullptr;
  }
  return found;
}

std::optional<int> DayFares::busFare(const TravelDay& day, std::string_view category, double km,
                                     bool cash) const {
  if (builtInTablesServe(day.date)) {
    const int fare = API::getAdultFares(km, category, cash);
    // The built-in lookup answers 0 when it has no fare; that becomes none here, so it cannot be
    // shown as a free ride.
    return fare != 0 ? std::optional<int>(fare) : std::nullopt;
  }
  const FareRevision* revision = inForce(day.date);
  if (!revision) return std::nullopt;
  if (category == "TRUNK" || category == "INDUSTRIAL") {
    if (cash) return revision->fare("trunk_bus", km, true);
    // The one card distance table; the trunk table, where published, agrees band for band.
    if (revision->hasMode("mrt_lrt")) return revision->fare("mrt_lrt", km, false);
    return revision->fare("trunk_bus", km, false);
  }
  if (category == "FEEDER" || category == "TOWNLINK" || category == "INTRA-TOWN") {
    // These categories ignore `km`: the fare is the lowest in the table, whatever the distance.
    if (cash) return revision->lowestFare("feeder_bus", true);
    if (revision->hasMode("mrt_lrt")) return revision->lowestFare("mrt_lrt", false);
    return revision->lowestFare("feeder_bus", false);
  }
  if (category == "EXPRESS") return revision->fare("express_bus", km, cash);
  return std::nullopt;
}

std::optional<int> DayFares::railFare(const TravelDay& day, double km, double higherKm) const {
  if (builtInTablesServe(day.date)) {
    // The whole trip is priced at the normal rate, then the surcharge for the higher-priced part
    // is added. For km 10 and higherKm 4 that is normal(10) + higher(4) - normal(4). Revisions
    // read from files do not use `higherKm`.
    int fare = API::getAdultFares(km);
    if (higherKm != 0)
      fare += API::getHigherSBSMRTAdultFares(higherKm) - API::getAdultFares(higherKm);
    return fare;
  }
  const FareRevision* revision = inForce(day.date);
  if (!revision) return std::nullopt;
  // All three conditions must hold, so a holiday that falls on a Monday gets no early fare. A
  // revision without the early table falls through to the ordinary one.
  const bool early = day.weekday && !day.publicHoliday && day.minuteOfDay < EARLY_BEFORE_MINUTE;
  if (early && revision->hasMode("mrt_lrt_before_0745_weekday")) {
    return revision->fare("mrt_lrt_before_0745_weekday", km, false);
  }
  return revision->fare("mrt_lrt", km, false);
}

std::string DayFares::revisionText(std::string_view date) const {
  if (builtInTablesServe(date)) return "Fares as of mid-2015";
  if (const FareRevision* revision = inForce(date)) return "Fares as of " + revision->label();
  return "No fare table known for today";
}
