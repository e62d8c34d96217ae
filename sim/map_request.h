#pragma once
// One static map request: "center=LAT,LNG&size=WxH&scale=S[&zoom=Z]".

#include <optional>
#include <string>

namespace sim {

struct MapRequest {
  double lat = 0;
  double lng = 0;
  int width = 640;  // points, as asked
  int height = 640;
  double scale = 1;  // pixels per point
  int zoom = 17;     // about 1.2 m a point at this latitude
  int pixelWidth() const;
  int pixelHeight() const;
};

// Reads the query values; nullopt with `error` set when one is missing or out of range.
std::optional<MapRequest> parseMapRequest(const std::optional<std::string>& center,
                                          const std::optional<std::string>& size,
                                          const std::optional<std::string>& scale,
                                          const std::optional<std::string>& zoom,
                                          std::string& error);

}  // namespace sim
