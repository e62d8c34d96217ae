/*
 * Turns the text of one fare table into distance bands per mode and prices distances from them.
 * parse() reads row by row into mModes, stops at the first malformed row and sorts the bands of
 * each mode by start, an order the lookups rely on. It accepts a table with gaps, because
 * completeness is judged per mode when a fare is asked for: fare() and lowestFare() both go
 * through wholeTable(), which yields nothing for bands that do not join up. Distances are held as
 * whole tenths of a kilometre, so band edges compare exactly.
 */
#include "net/FareRevision.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/DataRelease.h"

namespace {

// Empty fields are kept: "a,,b" gives three, and a trailing comma gives a last empty one. The
// views point into `line` and are valid only as long as its text.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// from_chars stops at the first character that is not part of the number, so the end check refuses
// "12a". Empty text, negative numbers and numbers too big for int are refused too.
std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "3.3" as 33 tenths; only whole numbers and one decimal are published.
std::optional<int> tenthsOf(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    const auto whole = wholeNumber(text);
    return whole ? std::optional<int>(*whole * 10) : std::nullopt;
  }
  const auto whole = wholeNumber(text.substr(0, dot));
  const std::string_view decimal = text.substr(dot + 1);
  if (!whole || decimal.size() != 1 || decimal[0] < '0' || decimal[0] > '9') return std::nullopt;
  return *whole * 10 + (decimal[0] - '0');
}

// An empty field is a fare that is not published: none, with `ok` left alone. Other text that is
// no whole number gives none and clears `ok`, which is never set back to true here, so one flag
// can serve the whole row.
std::optional<int> centsOf(std::string_view text, bool& ok) {
  if (text.empty()) return std::nullopt;
  const auto cents = wholeNumber(text);
  if (!cents) ok = false;
  return cents;
}

}  // namespace

platform::Expected<FareRevision> FareRevision::parse(std::string_view csv, std::string effective) {
  FareRevision revision;
  revision.mEffective = std::move(effective);
  std::size_t lineNumber = 0;
  bool header = true;
  while (!csv.empty()) {
    const std::size_t newline = csv.find('\n');
    std::string_view line = csv.substr(0, newline);
    csv = newline == std::string_view::npos ? std::string_view{} : csv.substr(newline + 1);
    // Counted before blank lines are skipped, so the number in an error matches the line in the
    // file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = splitFields(line);
    const std::string where =
        "fares of " + revision.mEffective + ", line " + std::to_string(lineNumber) + ": ";
    if (header) {
      header = false;
      if (line != "mode,band_from_km,band_to_km,card_cents,cash_cents") {
        return platform::Error{where + "not the fare table header"};
      }
      continue;
    }
    if (fields.size() != 5 || fields[0].empty()) {
      return platform::Error{where + "wants mode,from,to,card,cash"};
    }
    FareBand band;
    bool ok = true;
    // A flat fare (feeder services) is published with neither bound.
    const auto from =
        fields[1].empty() && fields[2].empty() ? std::optional<int>(0) : tenthsOf(fields[1]);
    if (!from) ok = false;
    // After an unreadable start the 0 is only a filler; the row is refused below.
    band.fromTenths = from.value_or(0);
    if (!fields[2].empty()) {
      band.toTenths = tenthsOf(fields[2]);
      if (!band.toTenths || *band.toTenths < band.fromTenths) ok = false;
    }
    band.cardCents = centsOf(fields[3], ok);
    band.cashCents = centsOf(fields[4], ok);
    if (!ok) return platform::Error{where + "a distance or fare is not a number"};
    revision.mModes[std::string(fields[0])].push_back(band);
  }
  // Reached with `header` still set when the text has nothing but blank lines. A header without
  // rows passes and gives a revision with no modes, hence no fares.
  if (header) return platform::Error{"fares of " + revision.mEffective + ": empty"};
  for (auto& [mode, bands] : revision.mModes) {
    // Rows may come in any order in the text. A repeated row passes here, but wholeTable() then
    // refuses that mode.
    std::sort(bands.begin(), bands.end(),
              [](const FareBand& a, const FareBand& b) { return a.fromTenths < b.fromTenths; });
  }
  return revision;
}

std::string FareRevision::label() const {
  return data_release::dayLabel(mEffective);
}

bool FareRevision::hasMode(std::string_view mode) const {
  return mModes.find(mode) != mModes.end();
}

std::optional<int> FareRevision::roundedTenths(double km) {
  if (std::isnan(km)) return std::nullopt;
  if (km <= 0) return 0;
  // Keeps the cast below within int: the cap is 1'000'000 tenths. Infinity is capped here as well.
  if (km > 100'000) km = 100'000;
  // A small allowance for binary fractions: 8.7 - 1.4 is a hair below 7.3, and 0.15 a hair
  // below the half that rounds it up.
  return static_cast<int>(std::floor(km * 10 + 0.5 + 1e-9));
}

const std::vector<FareBand>* FareRevision::wholeTable(std::string_view mode) const {
  const auto found = mModes.find(mode);
  if (found == mModes.end() || found->second.empty()) return nullptr;
  const std::vector<FareBand>& bands = found->second;
  // Whole: from 0, each band starting a tenth after the last ends, closed by the open band
  // that starts where the last closed one ends ("39.3 km - 40.2 km", "Over 40.2 km").
  if (bands.front().fromTenths != 0 || bands.back().toTenths) return nullptr;
  for (std::size_t i = 1; i < bands.size(); ++i) {
    const std::optional<int>& previousEnd = bands[i - 1].toTenths;
    if (!previousEnd) return nullptr;
    // After 0 to 3.2 km a closed band must start at 33 tenths (32 + 1); after 39.3 to 40.2 km the
    // open band must start at 402 itself.
    const int expected = bands[i].toTenths ? *previousEnd + 1 : *previousEnd;
    if (bands[i].fromTenths != expected) return nullptr;
  }
  return &bands;
}

std::optional<int> FareRevision::fare(std::string_view mode, double km, bool cash) const {
  const std::vector<FareBand>* bands = wholeTable(mode);
  const std::optional<int> tenths = roundedTenths(km);
  if (!bands || !tenths) return std::nullopt;
  // Bands run upwards, so the first one that reaches the distance is the right one. With bands 0
  // to 3.2 and 3.3 to 4.2, 3.24 km rounds to 32 and takes the first, 3.25 km rounds to 33 and
  // takes the second.
  for (const FareBand& band : *bands) {
    // The open band holds everything above its start, "Over 40.2 km" above 40.2.
    // A flat fare holds every distance.
    const bool holds = band.toTenths ? *tenths <= *band.toTenths
                                     : *tenths > band.fromTenths || band.fromTenths == 0;
    // Where the band lacks the kind of fare asked for, the answer is none; neither the other kind
    // nor a neighbouring band stands in.
    if (holds) return cash ? band.cashCents : band.cardCents;
  }
  return std::nullopt;
}

std::optional<int> FareRevision::lowestFare(std::string_view mode, bool cash) const {
  // A flat table publishes one row from 0 with no end, which is whole too.
  const std::vector<FareBand>* bands = wholeTable(mode);
  if (!bands) return std::nullopt;
  return cash ? bands->front().cashCents : bands->front().cardCents;
}
