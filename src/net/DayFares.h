#pragma once
// The adult fares in force on the day of travel.
//
// Up to 29 Dec 2016 the app's built-in mid-2015 tables and their rules serve (API's
// getAdultFares and getHigherSBSMRTAdultFares). From 30 Dec 2016 the revision in force is
// the newest published one effective on or before the day, in Singapore time, and its rules
// hold: one adult card distance table ("mrt_lrt") for MRT, LRT, trunk and industrial buses;
// feeder services at its lowest band; the early rail table for a weekday tap-in before 07:45
// that is not a public holiday; cash and express fares only from that revision's own table for
// the mode. Where the revision publishes no such table, or no revision is known for the day,
// there is no fare: an older revision's fare is never shown as that day's.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/FareRevision.h"

// A moment of travel, as Singapore's calendar sees it.
struct TravelDay {
  std::string date;  // YYYY-MM-DD
  int minuteOfDay = 0;
  bool weekday = false;  // Monday to Friday
  bool publicHoliday = false;

  // `holidays` holds YYYY-MM-DD dates.
  static TravelDay at(double ms, const std::set<std::string, std::less<>>& holidays);
};

class DayFares {
public:
  // The last day the built-in mid-2015 tables serve.
  static constexpr std::string_view LAST_BUILT_IN_DAY = "2016-12-29";
  // Rail tap-ins before this minute of a weekday take the early table.
  static constexpr int EARLY_BEFORE_MINUTE = 7 * 60 + 45;

  DayFares() = default;
  DayFares(std::vector<FareRevision> revisions, std::set<std::string, std::less<>> holidays);
  // The revisions in `folder` (files "fares_YYYY-MM-DD.csv", named by their first day) and the
  // public holidays of `holidaysFile` (date,name,observed). A file that cannot be read or
  // parsed is left out and its reason kept in problems(); its days show no fare (never the
  // fares of the revision before it).
  static DayFares load(const std::filesystem::path& folder,
                       const std::filesystem::path& holidaysFile);

  const std::vector<FareRevision>& revisions() const { return mRevisions; }
  const std::vector<std::string>& problems() const { return mProblems; }
  TravelDay dayAt(double ms) const { return TravelDay::at(ms, mHolidays); }

  static bool builtInTablesServe(std::string_view date) { return date <= LAST_BUILT_IN_DAY; }
  // The revision in force on `date`; none on the built-in tables' days or where none is known.
  const FareRevision* inForce(std::string_view date) const;

  // A bus ride of `km` on a service of category `category`.
  std::optional<int> busFare(const TravelDay& day, std::string_view category, double km,
                             bool cash) const;
  // A rail journey by card: `km` over the shortest path by distance; `higherKm` the part on
  // the lines of the higher fare, which only the built-in tables charge.
  std::optional<int> railFare(const TravelDay& day, double km, double higherKm) const;

  // What the settings screen says of the fares of `date`.
  std::string revisionText(std::string_view date) const;

private:
  std::vector<FareRevision> mRevisions;  // oldest first
  std::set<std::string, std::less<>> mHolidays;
  std::vector<std::string> mProblems;
  // First days of the revisions that could not be read.
  std::vector<std::string> mUnreadable;
};
