#pragma once
// What a simulated service answers, before the server turns it into an HTTP response.

#include <string>

#include <nlohmann/json.hpp>

namespace sim {

struct HttpReply {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool omitDate = false;  // a test asked for a reply without the "Date" header
};

// The Content-Type a reply is sent with. The HTTP library compresses a reply whose type is one
// of a few bare names (JSON, XML, JavaScript) when the client accepts it, brotli first: on the
// loopback that costs far more than the bytes it saves (17 ms for an arrivals reply). Naming
// the charset, as DataMall does, sends such replies as they are.
inline std::string withCharset(const std::string& type) {
  if (type.empty() || type.find(';') != std::string::npos || type.rfind("text/", 0) == 0 ||
      type.rfind("image/", 0) == 0) {
    return type;
  }
  return type + ";charset=UTF-8";
}

inline HttpReply jsonError(int status, const std::string& message) {
  return {status, "application/json",
          nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace),
          false};
}

}  // namespace sim
