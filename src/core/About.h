#pragma once
// The About page's entries, top to bottom: the dates of the data this build ships and where
// every source comes from, with its licence (the NOTICE file beside the app says the same at
// length). A new line is one more entry in aboutEntries().

#include <string>
#include <vector>

struct AboutEntry {
  std::string title;
  std::string text;
};

// What the page states of the data in use.
struct AboutDates {
  std::string busSnapshot;  // YYYY-MM-DD
  std::string railNetwork;  // YYYY-MM-DD
  // First days in force of the fare revisions the app holds, oldest first.
  std::vector<std::string> fareRevisions;
  // The settings line of the fares of today ("Fares as of 26 Dec 2026").
  std::string faresToday;
  // The years whose public holidays are known ("2015-2016, 2023-2027"); empty while unknown.
  std::string holidayYears;
};

std::vector<AboutEntry> aboutEntries(const AboutDates& dates);
