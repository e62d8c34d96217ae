#pragma once
// Intake of one reply of the bus-arrival service into the arrival cache: the steps that the
// bus stop screen and the bus route screen share. The screens do the rest themselves: hide
// their busy indicator first, and afterwards use what `take` reports for their own pacing and
// for the banner request.
//
// The body is outside input. Only well-formed parts are taken: a body that is not a JSON
// object, too large or nested too deep changes nothing; a service that is not an object, or
// whose "ServiceNo", "Status", "NextBus", "SubsequentBus" or bus fields have the wrong type,
// is left out and keeps its earlier record. The reply's JSON is read into the cache's records
// (net/ArrivalRecords.h) here, once; a service number starting "__" is refused, so that the
// cache's JSON form keeps the entry's own "__STATUS__" and "__TIMESTAMP__" apart.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/ArrivalRecords.h"
#include "platform/net/http_request.h"

class ArrivalReply {
public:
  // Replies of real stops are a few tens of kilobytes.
  static constexpr std::size_t MAX_BODY_BYTES = std::size_t{2} * 1024 * 1024;
  static constexpr int MAX_NESTING = 32;

  struct Intake {
    bool hadBody = false;  // false: nothing else was done
    bool parsed = false;   // the body was a JSON object (not parsed: no cache change)
    std::optional<std::string> busStopId;
    bool hasServices = false;  // the reply held a "Services" array
    // Smallest positive (estimate - server time) over the stored buses, in ms.
    std::optional<double> smallestDelta;
    bool due = false;  // some "NextBus" at or before the server time
    double serverTime = 0;
    bool serverTimeFromHeader = false;  // false: no usable "Date", the device clock stood in
    double receiptTime = 0;
    std::size_t servicesStored = 0;
  };

  // Takes `body` into `arrivalInfo` at device time `receiptTime`. `headers` are the response
  // headers in the order received.
  static Intake take(std::string_view body, const platform::HttpHeaders& headers,
                     records::ArrivalInfo& arrivalInfo, double receiptTime);

  // The server's clock of a reply as an arrival time value: the last "Date" header (the name
  // in any case, as HTTP allows), none when there is none or it is not an HTTP date.
  static std::optional<double> serverTime(const platform::HttpHeaders& headers);

  // A service object of a reply whose fields have the types the screens read.
  static bool isWellFormedService(const nlohmann::json& service);
};
