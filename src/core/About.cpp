/*
 * Builds a fixed-order list of label and text rows, most of them literal. The dates passed in fill
 * the rest: snapshot, rail and revision dates go through dayLabel, while faresToday and
 * holidayYears are inserted as they come.
 */
#include "core/About.h"

#include "core/DataRelease.h"

std::vector<AboutEntry> aboutEntries(const AboutDates& dates) {
  using data_release::dayLabel;
  std::string revisions;
  for (const std::string& date : dates.fareRevisions) {
    // The separator goes in only once there is text before it, so two dates give "A, B". Input
    // order is kept, with no sorting or removal of duplicates.
    revisions += (revisions.empty() ? "" : ", ") + dayLabel(date);
  }
  // Empty inputs change the wording, not the number of rows. The parentheses around the
  // holidayYears choice matter: without them the "other years" ending would join only the
  // non-empty branch, and empty holidayYears would leave that row blank.
  std::vector<AboutEntry> entries = {
      {"Bus stops, services and routes",
       "LTA DataMall, snapshot of " + dayLabel(dates.busSnapshot)},
      {"Rail network", "As it stood on " + dayLabel(dates.railNetwork)},
      {"Fare tables", revisions.empty()
                          ? std::string("Mid-2015 tables, built in; no later revision held")
                          : "PTC revisions of " + revisions + "; mid-2015 tables to 29 Dec 2016"},
      {"Fares in use today", dates.faresToday},
      {"Data licence", "Singapore Open Data Licence: LTA DataMall, data.gov.sg, OneMap"},
      {"Fares published by", "Public Transport Council, through data.gov.sg"},
      {"Bus and rail files", "veager/VeDa-Public-Transit-Network (MIT)"},
      {"Fare files", "rizkinov/sg-mrt-fare, Screed369/proofprice (no licence stated)"},
      {"Postal codes", "OneMap, via veager/GeoDatabase-SG (MIT)"},
      {"Landmarks: stations, malls",
       "ycrao573/ar-tour-guide-fyp, xkjyeah/singapore-postal-codes "
       "(no licence stated)"},
      {"Landmarks: hawkers, supermarkets",
       "NEA, SFA via swaminaathakrishnan/Cool_Route_prototype "
       "(MIT)"},
      {"Landmarks: schools", "hxchua/datadoubleconfirm (MIT)"},
      {"Landmarks: CHAS clinics", "MOH, via bobintornado/geo-assignment-one (no licence stated)"},
      {"Public holidays",
       (dates.holidayYears.empty() ? std::string() : "Known for " + dates.holidayYears + "; ") +
           "other years run on weekday rules; MOM announcements as reported (no licence "
           "stated)"},
      {"Live arrivals and rain", "LTA DataMall; NEA through data.gov.sg"},
      {"Text font", "Liberation Sans Narrow, Red Hat (GPL-2 with font exception)"},
      {"Icons", "Material Design icons font (Apache-2.0)"},
      {"In full", "The NOTICE file beside the app"},
  };
  return entries;
}
