/*
 * Turns the text values of a map query into a checked MapRequest. Each value goes through
 * readNumber() and then a range test, and the first failure sets the error and ends the parse. The
 * centre is required, while an absent size, scale or zoom keeps the default of the struct. The
 * limits also bound the bitmap, at 640 * 4 = 2560 pixels a side.
 */
#include "sim/map_request.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace sim {

namespace {

// from_chars takes neither leading spaces nor a plus sign, so both are removed first. It must use
// up the whole text, so "1.3x" fails, and it can read "inf" and "nan", which the finite test turns
// away.
std::optional<double> readNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

// Rounds to the nearest pixel: 333 points at scale 1.5 are 499.5 and give 500.
int MapRequest::pixelWidth() const {
  return static_cast<int>(std::lround(width * scale));
}
int MapRequest::pixelHeight() const {
  return static_cast<int>(std::lround(height * scale));
}

std::optional<MapRequest> parseMapRequest(const std::optional<std::string>& center,
                                          const std::optional<std::string>& size,
                                          const std::optional<std::string>& scale,
                                          const std::optional<std::string>& zoom,
                                          std::string& error) {
  MapRequest r;
  // A missing centre and one without a comma both end up as npos and share one error. A second
  // comma lands in the longitude text and makes it unreadable.
  std::size_t comma = center ? center->find(',') : std::string::npos;
  std::optional<double> lat, lng;
  if (comma != std::string::npos) {
    lat = readNumber(std::string_view(*center).substr(0, comma));
    lng = readNumber(std::string_view(*center).substr(comma + 1));
  }
  // The latitude limit matches the clamp in Projection::worldY().
  if (!lat || !lng || std::abs(*lat) > 85 || std::abs(*lng) > 180) {
    error = "center must be LAT,LNG in degrees";
    return std::nullopt;
  }
  r.lat = *lat;
  r.lng = *lng;
  if (size) {
    std::size_t x = size->find('x');
    std::optional<double> w, h;
    if (x != std::string::npos) {
      w = readNumber(std::string_view(*size).substr(0, x));
      h = readNumber(std::string_view(*size).substr(x + 1));
    }
    // Sizes are read as doubles, so fractions have to be refused here; the range test also makes
    // the casts below exact.
    if (!w || !h || *w < 1 || *h < 1 || *w > 640 || *h > 640 || *w != std::floor(*w) ||
        *h != std::floor(*h)) {
      error = "size must be WIDTHxHEIGHT, each from 1 to 640";
      return std::nullopt;
    }
    r.width = static_cast<int>(*w);
    r.height = static_cast<int>(*h);
  }
  if (scale) {
    std::optional<double> s = readNumber(*scale);
    if (!s || *s < 1 || *s > 4) {
      error = "scale must be a number from 1 to 4";
      return std::nullopt;
    }
    r.scale = *s;
  }
  if (zoom) {
    std::optional<double> z = readNumber(*zoom);
    if (!z || *z < 10 || *z > 20 || *z != std::floor(*z)) {
      error = "zoom must be a whole number from 10 to 20";
      return std::nullopt;
    }
    r.zoom = static_cast<int>(*z);
  }
  return r;
}

}  // namespace sim
