#pragma once
// The geocoding web service the desktop extension speaks, and the notices its replies
// become:
//
//   GET {base}/geocode/search?q=<address, URL-encoded>
//       200 {"results": [{"latitude": 1.3, "longitude": 103.8, "address": "..."}, ...]}
//       first result       -> "ADDRESS_LOCATION_FOUND" {"latitude": .., "longitude": ..}
//       empty results      -> "ADDRESS_NOT_FOUND"
//       anything else      -> "LOCATION_ERROR" (no service, no reply, non-2xx, unreadable)
//   GET {base}/geocode/reverse?lat=<lat>&lng=<lng>
//       200 {"address": "..."} -> "LOCATION_ADDRESS_FOUND" with the text; otherwise nothing

#include <optional>
#include <string>
#include <string_view>

namespace platform::ext::geocoder {

struct Notice {
  std::string code;
  std::string level;

  bool operator==(const Notice&) const = default;
};

inline constexpr const char* kAddressLocationFound = "ADDRESS_LOCATION_FOUND";
inline constexpr const char* kAddressNotFound = "ADDRESS_NOT_FOUND";
inline constexpr const char* kLocationError = "LOCATION_ERROR";
inline constexpr const char* kLocationAddressFound = "LOCATION_ADDRESS_FOUND";

// Percent-encodes everything but the unreserved characters of RFC 3986.
std::string urlEncode(std::string_view text);

std::string searchUrl(std::string_view base, std::string_view address);
std::string reverseUrl(std::string_view base, double latitude, double longitude);

// The notice for a 2xx search reply body.
Notice searchReplyNotice(std::string_view body);
// The notice for a 2xx reverse reply body, if any.
std::optional<Notice> reverseReplyNotice(std::string_view body);

}  // namespace platform::ext::geocoder
