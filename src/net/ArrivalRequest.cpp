/*
 * Builds the arrival query once from the service configuration and then makes an address for each
 * stop and service. The configuration is taken whole or not at all: one malformed part gives no
 * request instead of a partly filled one. Only the values in an address are encoded; the base and
 * the path go in as they are.
 */
#include "net/ArrivalRequest.h"

#include <string_view>

namespace {

using nlohmann::json;

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. '&' is 0x26
// and becomes "%26". The bytes are read as unsigned because a negative char would index outside
// kHex.
std::string encodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

const std::string* textMember(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::optional<ArrivalRequest> ArrivalRequest::fromServiceConfig(const json& config) {
  if (!config.is_object()) return std::nullopt;
  auto member = config.find("DATA_MALL");
  if (member == config.end() || !member->is_object()) return std::nullopt;
  const json& request = *member;

  const std::string* base = textMember(request, "baseUrl");
  if (!base || base->empty()) return std::nullopt;
  std::string method = "GET";
  // A missing method means GET, but one that is present and empty or not a text refuses the
  // configuration.
  if (request.contains("method")) {
    const std::string* given = textMember(request, "method");
    if (!given || given->empty()) return std::nullopt;
    method = *given;
  }
  platform::HttpHeaders headers;
  if (auto list = request.find("headers"); list != request.end()) {
    if (!list->is_array()) return std::nullopt;
    for (const json& pair : *list) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
          pair[0].get_ref<const std::string&>().empty())
        return std::nullopt;
      headers.push_back({pair[0].get<std::string>(), pair[1].get<std::string>()});
    }
  }
  // PATH starts with "/", so slashes left at the end of the base would double up in each address.
  std::string trimmed = *base;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  return ArrivalRequest(platform::HttpRequest(trimmed, std::move(method), std::move(headers)),
                        trimmed);
}

std::string ArrivalRequest::address(const std::string& code,
                                    const std::optional<std::string>& bus) const {
  std::string url = base_ + PATH + "?BusStopID=" + encodeQueryValue(code);
  if (bus && !bus->empty()) url += "&ServiceNo=" + encodeQueryValue(*bus);
  return url;
}
