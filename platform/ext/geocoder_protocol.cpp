/*
 * Builds the request URLs for a geocoding service and turns the bodies of its replies into
 * notices; it does no network work itself. The caller fetches a URL made here and hands the body
 * to the matching reply function. An unusable body gives an error notice for a search but nothing
 * at all for a reverse lookup.
 */
#include "platform/ext/geocoder_protocol.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace platform::ext::geocoder {

namespace {

// Lets the base be given with or without a closing slash, since the paths appended to it begin
// with one.
std::string_view withoutTrailingSlashes(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return base;
}

// The shortest text that reads back as the same number.
std::string decimal(double value) {
  // Thirty-two characters hold the shortest form of any double, and to_chars ignores the locale,
  // so the decimal mark stays a point.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

Notice error() {
  return {kLocationError, ""};
}

}  // namespace

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and byte >> 4 would index outside
    // kHex. A space, 0x20, becomes %20.
    auto byte = static_cast<unsigned char>(c);
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string searchUrl(std::string_view base, std::string_view address) {
  return std::string(withoutTrailingSlashes(base)) + "/geocode/search?q=" + urlEncode(address);
}

std::string reverseUrl(std::string_view base, double latitude, double longitude) {
  return std::string(withoutTrailingSlashes(base)) + "/geocode/reverse?lat=" + decimal(latitude) +
         "&lng=" + decimal(longitude);
}

Notice searchReplyNotice(std::string_view body) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next check.
  auto reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object()) return error();
  auto results = reply.find("results");
  if (results == reply.end() || !results->is_array()) return error();
  if (results->empty()) return {kAddressNotFound, ""};
  const auto& first = results->front();
  if (!first.is_object()) return error();
  auto latitude = first.find("latitude");
  auto longitude = first.find("longitude");
  if (latitude == first.end() || longitude == first.end() || !latitude->is_number() ||
      !longitude->is_number())
    return error();
  double lat = latitude->get<double>();
  double lng = longitude->get<double>();
  // The limits themselves, 90 and 180 of either sign, are accepted.
  if (!std::isfinite(lat) || !std::isfinite(lng) || std::abs(lat) > 90 || std::abs(lng) > 180)
    return error();
  return {kAddressLocationFound, nlohmann::json{{"latitude", lat}, {"longitude", lng}}.dump()};
}

std::optional<Notice> reverseReplyNotice(std::string_view body) {
  auto reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  auto address = reply.find("address");
  if (address == reply.end() || !address->is_string() ||
      address->get_ref<const std::string&>().empty())
    return std::nullopt;
  return Notice{kLocationAddressFound, address->get<std::string>()};
}

}  // namespace platform::ext::geocoder
