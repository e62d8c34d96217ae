#pragma once
// A prepared HTTP request: method, request headers, address and an optional body. It is a
// plain value: the app keeps one per outside service (from its service configuration) and
// sends it again and again, changing only the address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct HttpHeader {
  std::string name;
  std::string value;

  bool operator==(const HttpHeader&) const = default;
};

// In the order given (requests) or received (responses); names may repeat.
using HttpHeaders = std::vector<HttpHeader>;

class HttpRequest {
public:
  HttpRequest() = default;
  explicit HttpRequest(std::string url, std::string method = "GET", HttpHeaders headers = {});

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }
  const HttpHeaders& headers() const { return headers_; }
  const std::vector<std::uint8_t>& body() const { return body_; }

  void setMethod(std::string method) { method_ = std::move(method); }
  void setUrl(std::string url) { url_ = std::move(url); }
  void addHeader(std::string name, std::string value);
  void setHeaders(HttpHeaders headers) { headers_ = std::move(headers); }
  void setBody(std::vector<std::uint8_t> body) { body_ = std::move(body); }

  // Zeroes the header values (an account key among them) and drops the headers: for a
  // request that has been sent and is about to be freed.
  void wipeHeaders();

  // The same request for another address.
  HttpRequest withUrl(std::string url) const;

  // Why this request cannot be sent as it stands, or nullopt when it can: the method must be
  // an HTTP token, header names tokens, header values free of line breaks and NULs (so no
  // value can smuggle in a header of its own), and the address an http or https one.
  std::optional<std::string> problem() const;

  bool operator==(const HttpRequest&) const = default;

private:
  std::string method_ = "GET";
  std::string url_;
  HttpHeaders headers_;
  std::vector<std::uint8_t> body_;
};

// The serialised form of a prepared request inside a configuration object:
//   {"method": "GET", "url": "...", "headers": [{"name": "...", "value": "..."}, ...]}
// "method" defaults to GET, "headers" to none; a body is not part of the form.
nlohmann::json toJson(const HttpRequest& request);
std::optional<HttpRequest> httpRequestFromJson(const nlohmann::json& value);

}  // namespace platform
