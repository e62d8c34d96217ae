/*
 * Builds, checks and converts prepared requests. Neither the setters nor the JSON reader applies
 * the HTTP rules; problem() does, and the client calls it before handing a request to the worker.
 * The two JSON functions mirror each other for method, address and headers.
 */
#include "platform/net/http_request.h"

#include <algorithm>
#include <cctype>

#include "platform/device/secret_text.h"

namespace platform {

namespace {

// RFC 9110 token characters.
bool isToken(std::string_view text) {
  // all_of is true for an empty range, so empty text has to be refused here.
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool hasLineBreakOrNul(std::string_view text) {
  // The length is given because a C string would end at the NUL, leaving only CR and LF to look
  // for.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

HttpRequest::HttpRequest(std::string url, std::string method, HttpHeaders headers)
    : method_(std::move(method)), url_(std::move(url)), headers_(std::move(headers)) {}

void HttpRequest::addHeader(std::string name, std::string value) {
  headers_.push_back({std::move(name), std::move(value)});
}

void HttpRequest::wipeHeaders() {
  // clear() alone would release the values without overwriting them.
  for (auto& header : headers_) wipe(header.value);
  headers_.clear();
}

HttpRequest HttpRequest::withUrl(std::string url) const {
  HttpRequest copy = *this;
  copy.url_ = std::move(url);
  return copy;
}

std::optional<std::string> HttpRequest::problem() const {
  if (!isToken(method_)) return "not an HTTP method: \"" + method_ + "\"";
  for (const auto& header : headers_) {
    if (!isToken(header.name)) return "not a header name: \"" + header.name + "\"";
    if (hasLineBreakOrNul(header.value)) {
      // The value is not repeated: headers may carry keys.
      return "line break in the value of header " + header.name;
    }
  }
  if (!startsWithNoCase(url_, "http://") && !startsWithNoCase(url_, "https://")) {
    return "not an http or https address";
  }
  // Length 4 makes the set CR, LF, NUL and space; cut at the NUL, it would lose the space too.
  if (url_.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos) {
    return "space or line break in the address";
  }
  return std::nullopt;
}

// Header values are written out in full, keys included, so the result is as secret as the request.
nlohmann::json toJson(const HttpRequest& request) {
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& header : request.headers()) {
    headers.push_back({{"name", header.name}, {"value", header.value}});
  }
  return {{"method", request.method()}, {"url", request.url()}, {"headers", headers}};
}

// A missing key keeps its default, so {} gives a GET with an empty address, which problem()
// refuses. A key of the wrong type, null included, or a single malformed header rejects the whole
// value.
std::optional<HttpRequest> httpRequestFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  HttpRequest request;
  if (auto it = value.find("method"); it != value.end()) {
    if (!it->is_string()) return std::nullopt;
    request.setMethod(it->get<std::string>());
  }
  if (auto it = value.find("url"); it != value.end()) {
    if (!it->is_string()) return std::nullopt;
    request.setUrl(it->get<std::string>());
  }
  if (auto it = value.find("headers"); it != value.end()) {
    if (!it->is_array()) return std::nullopt;
    for (const auto& header : *it) {
      if (!header.is_object()) return std::nullopt;
      auto name = header.find("name");
      auto text = header.find("value");
      if (name == header.end() || text == header.end() || !name->is_string() ||
          !text->is_string()) {
        return std::nullopt;
      }
      request.addHeader(name->get<std::string>(), text->get<std::string>());
    }
  }
  return request;
}

}  // namespace platform
