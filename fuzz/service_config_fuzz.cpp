// The sealed service configuration after a successful open: the JSON a sealed box held, read
// as the app reads it (each service's request, the static map prefix, the base addresses).
// The box itself and the inflate before the parse are the sealed_box target's.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/ServiceConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto config = nlohmann::json::parse(data, data + size, nullptr, false);
  if (config.is_discarded()) return 0;
  (void)ServiceConfig::dataMallRequest(config);
  (void)ServiceConfig::nowcastRequest(config);
  (void)ServiceConfig::staticMapPrefix(config);
  (void)ServiceConfig::baseAddress(config, "MAPS_SCRIPT");
  (void)ServiceConfig::baseAddress(config, "GEOCODER");
  if (config.is_object()) {
    for (const auto& [key, entry] : config.items()) {
      (void)ServiceConfig::requestFrom(entry, "url");
      (void)ServiceConfig::requestFrom(entry, "baseUrl");
    }
  }
  return 0;
}
