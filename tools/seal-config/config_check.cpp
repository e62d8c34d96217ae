#include "tools/seal-config/config_check.h"

namespace seal_config {

namespace {

void checkHeaders(const nlohmann::json& request, const std::string& field,
                  std::vector<std::string>& problems) {
  auto headers = request.find("headers");
  if (headers == request.end()) return;  // no headers at all is a valid request
  if (!headers->is_array()) {
    problems.push_back(field + ".headers must be an array of [name, value] pairs");
    return;
  }
  for (std::size_t i = 0; i < headers->size(); ++i) {
    const auto& pair = (*headers)[i];
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
        pair[0].get_ref<const std::string&>().empty()) {
      problems.push_back(field + ".headers[" + std::to_string(i) +
                         "] must be a [name, value] pair of texts");
    }
  }
}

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
  if (method != request->end() &&
      (!method->is_string() || method->get_ref<const std::string&>().empty()))
    problems.push_back(field + ".method must be a text such as \"GET\"");
  auto address = request->find(addressKey);
  if (address == request->end() || !address->is_string() ||
      address->get_ref<const std::string&>().empty())
    problems.push_back(field + "." + addressKey + " must be a non-empty text");
  checkHeaders(*request, field, problems);
}

}  // namespace

std::vector<std::string> checkConfig(const nlohmann::json& config) {
  std::vector<std::string> problems;
  if (!config.is_object()) {
    problems.push_back("the configuration must be a JSON object");
    return problems;
  }
  checkRequest(config, "DATA_MALL", "baseUrl", problems);
  checkRequest(config, "NOWCAST", "url", problems);
  auto gmaps = config.find("GMAPS");
  if (gmaps == config.end() || !gmaps->is_string() || gmaps->get_ref<const std::string&>().empty())
    problems.push_back("GMAPS must be a non-empty text (the static-map address prefix)");
  return problems;
}

}  // namespace seal_config
