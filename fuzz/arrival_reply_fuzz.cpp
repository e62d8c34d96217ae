// Replies of the bus-arrival service, with a "Date" header taken from the input's first line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/ArrivalRecords.h"
#include "net/ArrivalReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  platform::HttpHeaders headers;
  std::string_view body = input;
  if (newline != std::string_view::npos && newline < 64) {
    headers.push_back({"Date", std::string(input.substr(0, newline))});
    body = input.substr(newline + 1);
  }
  records::ArrivalInfo cache;
  ArrivalReply::take(body, headers, cache, 1.4353947e12);
  // A second reply over the first, as a stop's entry is refreshed.
  ArrivalReply::take(body, headers, cache, 1.4353948e12);
  // The cache's JSON form, as the tests read it.
  (void)records::toJson(cache).dump();
  return 0;
}
