#pragma once
// One published revision of the adult fare tables: its first day in force and, for each mode
// ("mrt_lrt", "mrt_lrt_before_0745_weekday", "trunk_bus", "express_bus", "feeder_bus"), the
// distance bands as published, to 0.1 km ("3.3 km - 4.2 km"; the last one "Over 40.2 km"),
// with the card and cash fares in cents where the publication gives them.
//
// Read from the text of one table (columns mode,band_from_km,band_to_km,card_cents,
// cash_cents); anything malformed is refused with the row that is wrong.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/expected.h"

struct FareBand {
  int fromTenths = 0;           // the band's first distance, in 0.1 km
  std::optional<int> toTenths;  // its last one; none for the open band at the top
  std::optional<int> cardCents;
  std::optional<int> cashCents;
};

class FareRevision {
public:
  // `effective` is the first day in force, YYYY-MM-DD.
  static platform::Expected<FareRevision> parse(std::string_view csv, std::string effective);

  const std::string& effective() const { return mEffective; }
  // "26 Dec 2026".
  std::string label() const;
  bool hasMode(std::string_view mode) const;

  // The fare of `km` in the mode's table: the distance rounded to 0.1 km, half up, then the
  // band that holds it. None where the mode is missing, its bands do not run whole from 0
  // to the open band (a partial table never prices a distance), the distance is not a
  // number, or that band gives no fare of that kind.
  std::optional<int> fare(std::string_view mode, double km, bool cash) const;
  // The card fare of the mode's lowest band; none where the table is not whole.
  std::optional<int> lowestFare(std::string_view mode, bool cash) const;

  // Tenths of a km, rounded half up; a negative distance counts as 0.
  static std::optional<int> roundedTenths(double km);

private:
  const std::vector<FareBand>* wholeTable(std::string_view mode) const;

  std::string mEffective;
  std::map<std::string, std::vector<FareBand>, std::less<>> mModes;
};
