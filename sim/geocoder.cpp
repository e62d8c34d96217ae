/*
 * Answers address searches and reverse lookups from the transport data. A search is normalised
 * first, then treated either as a postcode or as words to rank against landmark names, which pass
 * through the same normalisation so that the two compare alike. A reverse lookup scans the stops
 * for the nearest one in reach and names its road. The two answer methods check the query
 * parameters and wrap the results as HTTP replies.
 */
#include "sim/geocoder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "sim/geo.h"

namespace sim {

namespace {

// Nearest stop further than this: no address.
constexpr double kReverseReachM = 300;
constexpr std::size_t kMaxResults = 10;

// Lower case, punctuation as spaces, single spaces, no "singapore" word.
std::string normalise(std::string_view text) {
  std::string out;
  std::string word;
  // Ends the current word, dropping it only when it is exactly "singapore": "Singapore Zoo"
  // becomes "zoo", while "singaporean" stays.
  auto flush = [&] {
    if (!word.empty() && word != "singapore") {
      if (!out.empty()) out += ' ';
      out += word;
    }
    word.clear();
  };
  for (unsigned char c : text) {
    if (std::isalnum(c))
      word += static_cast<char>(std::tolower(c));
    else if (c == '\'' || c == '.')
      continue;  // "St. Joseph's" reads as "st josephs"
    else
      flush();
  }
  // The last word has no separator after it to end it.
  flush();
  return out;
}

bool isPostcode(std::string_view text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<double> readCoordinate(const std::optional<std::string>& text, double limit) {
  if (!text) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be consumed, so "1.3x" is refused. from_chars also accepts "inf" and
  // "nan", and a NaN would pass the limit test, hence isfinite.
  if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(value) ||
      std::abs(value) > limit)
    return std::nullopt;
  return value;
}

nlohmann::json result(const LatLng& at, const std::string& address) {
  return {{"latitude", at.lat}, {"longitude", at.lng}, {"address", address}};
}

}  // namespace

nlohmann::json Geocoder::search(std::string_view query) const {
  nlohmann::json results = nlohmann::json::array();
  std::string q = normalise(query);
  // An empty text is a prefix of any name, so without this return a query of just "Singapore"
  // would match every landmark.
  if (q.empty()) return {{"results", results}};

  // Six digits are never tried as a landmark name; an unknown postcode gives an empty list.
  if (isPostcode(q)) {
    if (auto at = data_.postcode(q)) {
      std::string address = "Singapore " + q;
      for (const Landmark& l : data_.landmarks())
        if (l.postcode == q) {
          address = l.place + ", " + address;
          break;
        }
      results.push_back(result(*at, address));
    }
    return {{"results", results}};
  }

  struct Match {
    int rank;
    const Landmark* landmark;
    LatLng at;
  };
  std::vector<Match> matches;
  std::vector<std::string> words;
  for (std::size_t start = 0; start < q.size();) {
    std::size_t end = q.find(' ', start);
    if (end == std::string::npos) end = q.size();
    words.push_back(q.substr(start, end - start));
    // Skipping one character is enough, as normalise leaves single spaces between words.
    start = end + 1;
  }
  for (const Landmark& l : data_.landmarks()) {
    std::string name = normalise(l.place);
    // Lower is better. For "East Coast Park", the query "east coast park" ranks 0, "east coast" 1,
    // "coast park" 2 and "park east" 3.
    int rank;
    if (name == q)
      rank = 0;
    else if (name.rfind(q, 0) == 0)
      rank = 1;
    else if (name.find(q) != std::string::npos)
      rank = 2;
    else if (std::all_of(words.begin(), words.end(),
                         [&](const std::string& w) { return name.find(w) != std::string::npos; }))
      rank = 3;
    else
      continue;
    // A landmark whose postcode is not in the table has no position to return and is left out.
    if (auto at = data_.postcode(l.postcode)) matches.push_back({rank, &l, *at});
  }
  // Sorting comes before the cut to kMaxResults, so the best ranks survive it; equal ranks go by
  // place name.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.landmark->place < b.landmark->place;
  });
  for (const Match& m : matches) {
    if (results.size() == kMaxResults) break;
    results.push_back(result(m.at, m.landmark->place + ", Singapore " + m.landmark->postcode));
  }
  return {{"results", results}};
}

std::optional<std::string> Geocoder::reverse(double lat, double lng) const {
  const Stop* nearest = nullptr;
  // Starting at the reach makes one comparison serve as both limit and minimum. A stop at exactly
  // 300 m still counts, and of two equally near the later wins.
  double best = kReverseReachM;
  for (const Stop& stop : data_.stops()) {
    if (!stop.placed()) continue;
    double d = distanceMetres({lat, lng}, {stop.lat, stop.lng});
    if (d <= best) {
      best = d;
      nearest = &stop;
    }
  }
  if (!nearest) return std::nullopt;
  const std::string& place = nearest->road.empty() ? nearest->name : nearest->road;
  return place.empty() ? std::string("Singapore") : place + ", Singapore";
}

HttpReply Geocoder::answerSearch(const std::optional<std::string>& query) const {
  if (!query) return jsonError(400, "the query key q is required");
  return {200, "application/json",
          search(*query).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), false};
}

HttpReply Geocoder::answerReverse(const std::optional<std::string>& lat,
                                  const std::optional<std::string>& lng) const {
  std::optional<double> la = readCoordinate(lat, 90), ln = readCoordinate(lng, 180);
  if (!la || !ln) return jsonError(400, "lat and lng must be degrees");
  std::optional<std::string> address = reverse(*la, *ln);
  if (!address) return jsonError(404, "no address near this position");
  return {200, "application/json", nlohmann::json{{"address", *address}}.dump(), false};
}

}  // namespace sim
