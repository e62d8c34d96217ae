#pragma once
// The geocoder the desktop side of the app's extension speaks to:
//   GET /geocode/search?q=TEXT          -> {"results": [{"latitude", "longitude", "address"}]}
//   GET /geocode/reverse?lat=..&lng=..  -> {"address": "..."}, 404 when nothing is near
// Postal codes ("Singapore 123456", or the six digits alone) are looked up in the postcode
// table; other text is matched against landmark names, placed through their postcodes.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/http_reply.h"
#include "sim/transit_data.h"

namespace sim {

class Geocoder {
public:
  explicit Geocoder(const TransitData& data) : data_(data) {}

  nlohmann::json search(std::string_view query) const;
  std::optional<std::string> reverse(double lat, double lng) const;

  HttpReply answerSearch(const std::optional<std::string>& query) const;
  HttpReply answerReverse(const std::optional<std::string>& lat,
                          const std::optional<std::string>& lng) const;

private:
  const TransitData& data_;
};

}  // namespace sim
