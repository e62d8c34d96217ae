#pragma once
// The one client of the bus-arrival service, and the keeper of the three caches every list
// screen reads while drawing: the latest arrival data per stop (BUS_ARRIVAL_INFO), bus stop
// records loaded in batches (BUS_STOP_INFO) and the services calling at each stop
// (BUS_SERVICES_AT_BUS_STOP). Newly loaded stop records are announced with
// "BUS_INFO_UPDATE", without payload.
//
// Everything runs on the app's one thread: the batch timer and the rate-limit replays are
// delayed calls on the frame clock, database results and HTTP replies arrive between frames.

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Records.h"
#include "net/ArrivalRateLimit.h"
#include "net/ArrivalRecords.h"
#include "net/ArrivalReply.h"
#include "net/ArrivalRequest.h"
#include "net/ArrivalTime.h"
#include "net/DayFares.h"
#include "net/NowCastFeed.h"
#include "net/ServiceDay.h"
#include "platform/device/lifetime.h"
#include "platform/display/event_dispatcher.h"
#include "platform/display/juggler.h"
#include "platform/net/http_client.h"

class API : public platform::display::EventDispatcher {
public:
  static constexpr std::string_view EVENT_BUS_INFO_UPDATED = "BUS_INFO_UPDATE";
  static constexpr std::string_view BUS_ARRIVAL_PENDING = "PENDING";
  static constexpr std::string_view BUS_ARRIVAL_SUCCESS = "SUCCESS";
  static constexpr std::string_view BUS_ARRIVAL_ERROR = "ERROR";
  // The error text of a query refused by the rate limit.
  static constexpr std::string_view RATE_LIMITED = "Rate limited";
  // Stop codes bound in one statement of the batch loader; more wait for the next statement.
  static constexpr std::size_t MAX_CODES_PER_STATEMENT = 500;

  // The body text and the response headers in the order received.
  using SuccessCallback =
      std::function<void(const std::string& body, const platform::HttpHeaders& headers)>;
  // "Rate limited", or the body of a failed request (possibly empty).
  using ErrorCallback = std::function<void(const std::string& error)>;
  // The service row records of a stop.
  // The services calling at one stop, in the order of the services query.
  using StopServices = std::vector<records::StopService>;
  using RoutesCallback = std::function<void(const StopServices& rows)>;
  // Sees every statement the caches run, with its bound parameters.
  using StatementObserver =
      std::function<void(const std::string& text, const nlohmann::json& params)>;

  static API& instance();
  // Drops the singleton with its caches, pending timers and requests in flight (their
  // callbacks never run); the next instance() starts afresh. For tests.
  static void resetForTesting();

  ~API() override;
  API(const API&) = delete;
  API& operator=(const API&) = delete;

  // The service configuration: its "DATA_MALL" member is the prepared request of the
  // arrival service, {"method", "baseUrl", "headers": [[name, value], ...]}. Until one is set
  // here, the app's own (ServiceConfig::current(), the app's VELOMBAR) is taken once it is there.
  // Without a usable one every query fails through its error callback.
  void setServiceConfig(const nlohmann::json& config);
  bool hasArrivalService();

  // Stop code -> stop arrival entry: its status, timestamp and one stored service record per
  // "ServiceNo" (net/ArrivalRecords.h). Entries are created on demand and never dropped.
  records::ArrivalInfo BUS_ARRIVAL_INFO;
  // Stop code -> bus stop record, read from its row once it arrives.
  std::map<std::string, records::Stop, std::less<>> BUS_STOP_INFO;
  // Stop code -> the services calling there.
  std::map<std::string, StopServices, std::less<>> BUS_SERVICES_AT_BUS_STOP;

  // Arrivals at stop `code`: of every service when `bus` is empty or absent (two distinct
  // rate-limit keys), else of service `bus`. A call refused by the rate limit is answered
  // "Rate limited" before this returns; the first refused call of a minute is replayed once
  // when the minute is over, with its own callbacks.
  void queryBusArrivalInfo(const std::string& code,
                           const std::optional<std::string>& bus = std::string(),
                           SuccessCallback success = {}, ErrorCallback error = {});
  // Cancels the waiting replays of every key of stop `code`, without calling them back.
  void cancelPendingQueryBusArrivalInfo(const std::string& code);
  // Sends the prepared request with address `url`; returns its id, 0 when nothing could be
  // sent (then `failure` gets the empty text on the main queue).
  platform::HttpRequestId query(const std::string& url, SuccessCallback success,
                                ErrorCallback failure);

  // The shared part of the arrival screens' reply handlers: takes a reply into
  // BUS_ARRIVAL_INFO at the device clock now.
  ArrivalReply::Intake takeArrivalReply(std::string_view body,
                                        const platform::HttpHeaders& headers);

  static std::optional<double> parseDate(std::optional<std::string_view> str) {
    return ArrivalTime::parseDate(str);
  }

  // The cached record, or none after queuing the code for the next batch.
  std::optional<records::Stop> getBusStopInfo(const std::string& code);
  void purgeBusStopInfo(const std::string& code);
  void queryBusStopInfo(const std::string& code);

  // Loads the services at a stop into the cache; `callback` gets the rows, and nothing comes when
  // the stop has none or the statement fails.
  static void queryBusRoutesAtBusStop(const std::string& code, RoutesCallback callback = {});
  // A copy of the cached rows of `code`; none when `code` is empty or nothing is cached.
  static std::optional<StopServices> GetBusRoutesAtBusStop(const std::string& code);

  // First and last buses. Stop code -> "SVC_NUM-SVC_DIR-SVC_SEQ" -> its BUS_HOURS row, loaded
  // once per stop; a stop whose statement found nothing holds an empty object. The public
  // holidays come with the first stop's hours.
  nlohmann::json SERVICE_HOURS = nlohmann::json::object();
  std::set<std::string> HOLIDAYS;
  // Loads the hours of stop `code` (and the holidays, the first time); `callback` runs once
  // they are stored, not when they were already there or are on their way.
  void queryServiceHours(const std::string& code, std::function<void()> callback = {});
  // The hours row of a service row record (SVC_NUM, SVC_DIR, SVC_SEQ, BS_CODE) or of a route
  // row (SR_SVC_NUM, SR_SVC_DIR, SR_ROUT_SEQ, SR_BS_CODE); null while unknown.
  const nlohmann::json* serviceHoursOf(const nlohmann::json& serviceRow) const;
  const nlohmann::json* serviceHoursOf(const records::StopService& service) const {
    return serviceHoursOf(service.toRow());
  }
  const nlohmann::json* serviceHoursOf(const records::RouteStop& stop) const {
    return serviceHoursOf(stop.toRow());
  }
  // The service day now, by the device clock.
  ServiceDay serviceDayNow() const;
  // Loads the public holidays once; `callback` runs when they are stored (at once when they
  // already are; a failed statement leaves the list empty: weekday rules).
  void queryHolidays(std::function<void()> callback = {});
  // The years the holiday list covers ("2015-2016, 2023-2027"), once the holidays are loaded.
  std::string knownHolidayYears() const;

  // Adult fares, whole cents, by distance band (km). Each band table lists the lower bounds
  // in descending order; a fare table has one entry per bound plus a last one for distances
  // below the smallest bound (and for a distance that is not a number).
  static const std::array<double, 38> FARES_BANDS;
  static const std::array<int, 39> FARES_TRUNK_ADULT;
  static const std::array<int, 39> FARES_TRUNK_ADULT_CASH;
  static const std::array<int, 39> FARES_EXPRESS_ADULT;
  static const std::array<int, 39> FARES_EXPRESS_ADULT_CASH;
  static const std::array<double, 40> SBS_MRT_FARES_BANDS;
  static const std::array<int, 41> SBS_MRT_FARES_ADULT;
  static const std::array<int, 41> SBS_MRT_FARES_CASH;

  // The adult bus fare (also the ordinary rail fare) of `distance` km for category `cat`, by
  // card or in cash: flat for "FEEDER", "TOWNLINK" and "INTRA-TOWN", banded for "EXPRESS",
  // "TRUNK" and "INDUSTRIAL"; 0 for any other category (it has no fare).
  static int getAdultFares(double distance, std::string_view cat = "TRUNK", bool cash = false);
  // The fare of `distance` km on the lines charged at the higher rail fare.
  static int getHigherSBSMRTAdultFares(double distance, bool cash = false);
  // The fare revisions and public holidays of the install directory ("fares/",
  // "holidays.csv"), read on first use; with no runtime installed, none.
  const DayFares& dayFares();
  // The day of travel now, by the device clock.
  TravelDay travelDay();

  // The rain nowcast. The feed is fetched at most once per clock hour of the device's zone:
  // nowCastTimestamp is the device time it was stored, -1 while a fetch is in flight, 0 after
  // a failed one (both read as the start of the epoch, so a held feed is stale then) and NaN
  // before the first fetch.
  static constexpr double NOWCAST_IN_FLIGHT = -1;
  static constexpr double NOWCAST_FAILED = 0;
  static constexpr double RAIN_RADIUS_METRES = 2500;
  std::optional<NowCastFeed> nowCastXML;
  double nowCastTimestamp = std::numeric_limits<double>::quiet_NaN();
  // Fetches the feed unless a fresh one is held or a fetch is in flight.
  void checkNowCast();
  // Whether a fresh feed is held and its nearest area within 2,500 m of the position
  // (degrees) reports rain.
  bool getRain(double lat, double lng);
  // Whether fetch time `fetchedMs` lies in the same hour of the same date as `nowMs`, both in
  // the device's zone.
  static bool sameClockHour(double fetchedMs, double nowMs);
  bool hasFreshNowCast();

  void setStatementObserver(StatementObserver observer) { observer_ = std::move(observer); }
  // Rate-limit keys holding a waiting replay.
  std::size_t pendingRetryCount() const { return _recent.waitingReplays(); }

private:
  API();

  std::optional<DayFares> dayFares_;

  struct InFlight {
    SuccessCallback success;
    ErrorCallback failure;
    platform::HttpHeaders headers;
  };

  void arrivalQuery(const std::string& code, const std::optional<std::string>& bus,
                    SuccessCallback success, ErrorCallback error,
                    platform::display::AnimationId firing);
  void failLater(ErrorCallback failure);

  void _queryBusStopInfo();
  void onBusStopInfo(const nlohmann::json& result);
  void queryRoutes(const std::string& code, RoutesCallback callback);
  void onRoutes(const nlohmann::json& result, const RoutesCallback& callback);
  void runStatement(const std::string& text, const nlohmann::json& params,
                    std::function<void(const nlohmann::json&)> callback);

  void onServiceHours(const std::string& code, const nlohmann::json& result);
  std::set<std::string> hoursInFlight_;
  bool holidaysAsked_ = false;
  bool holidaysLoaded_ = false;
  std::vector<std::function<void()>> holidayWaiters_;

  ArrivalRateLimit _recent;
  std::vector<std::string> queryBusStopInfoPending;
  platform::display::AnimationId queryBusStopInfoPendingFlag = platform::display::kNoAnimation;
  std::map<platform::HttpRequestId, std::shared_ptr<InFlight>> _callbacks;

  // The prepared arrival request, taken from the configuration on first use.
  const std::optional<ArrivalRequest>& dataMall();
  // The prepared nowcast request, from the same configuration.
  const std::optional<platform::HttpRequest>& nowcastRequest();

  void onNowCast(std::string_view body);

  std::optional<ArrivalRequest> dataMall_;
  std::optional<platform::HttpRequest> nowcastRequest_;
  bool configured_ = false;
  StatementObserver observer_;
  // Expires with this object, so callbacks that outlive it (database results, replies,
  // frame-clock calls) do nothing.
  platform::Lifetime alive_;
};
