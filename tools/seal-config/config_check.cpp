/*
 * Checks a parsed configuration and collects its problems as texts, so one run can show several
 * mistakes; an empty list means it passed. Two fields are prepared requests: their JSON shape is
 * tested first, then they are loaded into the HTTP client's own request type, which gives its
 * verdict. The remaining fields are plain texts, two of them optional. The JSON type is tested
 * before a value is read, because reading a wrong type throws.
 */
#include "tools/seal-config/config_check.h"

#include <string>
#include <string_view>

#include "platform/net/http_request.h"

namespace seal_config {

namespace {

// http:// or https:// and a host, with nothing that could end a quoted attribute or a script
// string (spaces, controls, quotes, angle brackets, backslashes).
bool isBaseAddress(std::string_view address) {
  const std::string_view scheme = address.starts_with("https://") ? "https://" : "http://";
  if (!address.starts_with(scheme) || address.size() == scheme.size()) return false;
  for (const char c : address) {
    // Where char is signed, bytes from 0x80 up would be negative and count as controls; unsigned,
    // they pass.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
        c == '`')
      return false;
  }
  return true;
}

void checkHeaders(const nlohmann::json& request, const std::string& field,
                  std::vector<std::string>& problems) {
  auto headers = request.find("headers");
  if (headers == request.end()) return;  // no headers at all is a valid request
  if (!headers->is_array()) {
    problems.push_back(field + ".headers must be an array of [name, value] pairs");
    return;
  }
  // Goes on after a bad entry, so each one is reported by its index.
  for (std::size_t i = 0; i < headers->size(); ++i) {
    const auto& header = (*headers)[i];
    // The order of the tests matters: get_ref throws on a value that is not a string, and [] on a
    // const object needs a key that exists, hence contains first.
    bool pair = header.is_array() && header.size() == 2 && header[0].is_string() &&
                header[1].is_string() && !header[0].get_ref<const std::string&>().empty();
    bool object = header.is_object() && header.contains("name") && header.contains("value") &&
                  header["name"].is_string() && header["value"].is_string();
    if (!pair && !object) {
      problems.push_back(field + ".headers[" + std::to_string(i) +
                         "] must be a [name, value] pair of texts");
    }
  }
}

// addressKey names the member that holds the address, since the two requests use different names
// for it.
void checkRequest(const nlohmann::json& config, const std::string& field, const char* addressKey,
                  std::vector<std::string>& problems) {
  auto request = config.find(field);
  if (request == config.end()) {
    problems.push_back(field + " is missing");
    return;
  }
  if (!request->is_object()) {
    problems.push_back(field + " must be an object (a prepared request)");
    return;
  }
  auto method = request->find("method");
  // A missing method is accepted; a present one must be a non-empty text.
  if (method != request->end() &&
      (!method->is_string() || method->get_ref<const std::string&>().empty()))
    problems.push_back(field + ".method must be a text such as \"GET\"");
  auto address = request->find(addressKey);
  if (address == request->end() || !address->is_string() ||
      address->get_ref<const std::string&>().empty())
    problems.push_back(field + "." + addressKey + " must be a non-empty text");
  // Counted after the method and address tests, so only header problems stop here. The loop below
  // reads header values as strings and would throw on a malformed entry, whereas a bad method or
  // address is tested again before use.
  std::size_t before = problems.size();
  checkHeaders(*request, field, problems);
  if (problems.size() != before) return;
  // What the HTTP client itself would refuse (its message never repeats a header value).
  platform::HttpRequest prepared;
  if (auto m = request->find("method"); m != request->end() && m->is_string())
    prepared.setMethod(m->get<std::string>());
  if (address != request->end() && address->is_string())
    prepared.setUrl(address->get<std::string>());
  if (auto headers = request->find("headers"); headers != request->end()) {
    for (const auto& header : *headers) {
      if (header.is_array())
        prepared.addHeader(header[0].get<std::string>(), header[1].get<std::string>());
      else
        prepared.addHeader(header["name"].get<std::string>(), header["value"].get<std::string>());
    }
  }
  if (auto problem = prepared.problem()) problems.push_back(field + ": " + *problem);
}

}  // namespace

std::vector<std::string> checkConfig(const nlohmann::json& config) {
  std::vector<std::string> problems;
  // Returns at once, so a top-level array gives this one problem and not a list of missing fields.
  if (!config.is_object()) {
    problems.push_back("the configuration must be a JSON object");
    return problems;
  }
  checkRequest(config, "DATA_MALL", "baseUrl", problems);
  checkRequest(config, "NOWCAST", "url", problems);
  auto gmaps = config.find("GMAPS");
  if (gmaps == config.end() || !gmaps->is_string() || gmaps->get_ref<const std::string&>().empty())
    problems.push_back("GMAPS must be a non-empty text (the static-map address prefix)");
  // Optional: the web map's maps script and web server.
  for (const char* field : {"MAPS_API", "MAPS_SERVER"}) {
    auto address = config.find(field);
    // Absence is accepted, but an explicit null counts as present and is reported.
    if (address == config.end()) continue;
    const bool ok = address->is_string() && isBaseAddress(address->get<std::string>());
    if (!ok) problems.push_back(std::string(field) + " must be an http or https base address");
  }
  return problems;
}

}  // namespace seal_config
