// What the simulator reads from a request: a /__sim/ fault body, a time body, the static map
// query values and the request log's paths. The input is split at newlines into its parts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/controls.h"
#include "sim/map_request.h"
#include "sim/singapore_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto fault = sim::parseFault(text, error)) {
    (void)sim::describeFault(*fault);
    (void)sim::applyFault(*fault, sim::HttpReply{200, "application/json", "{\"a\":1}"});
  }
  (void)sim::parseMoment(text);

  std::vector<std::optional<std::string>> parts;
  std::size_t at = 0;
  while (parts.size() < 8) {
    const std::size_t end = text.find('\n', at);
    const std::string part(text.substr(at, end == std::string_view::npos ? end : end - at));
    parts.push_back(part == "-" ? std::nullopt : std::optional<std::string>(part));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  parts.resize(4);
  if (auto map = sim::parseMapRequest(parts[0], parts[1], parts[2], parts[3], error)) {
    // What parses is a picture the simulator can afford to draw.
    const long long pixels = static_cast<long long>(map->pixelWidth()) * map->pixelHeight();
    if (map->pixelWidth() <= 0 || map->pixelHeight() <= 0 || pixels > 4096LL * 4096LL)
      __builtin_trap();
  }

  sim::RequestLog log(4, 3);
  for (const auto& part : parts) {
    sim::LoggedRequest request;
    request.path = part.value_or("");
    log.record(request);
  }
  if (log.summary(std::nullopt)["counts"].size() > 3) __builtin_trap();
  return 0;
}
