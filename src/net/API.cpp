/*
 * Answers the app's questions about buses: arrivals over HTTP, and stop records and the services
 * at a stop from the database, with the last two cached. An arrival query passes the rate limit
 * and the service settings before query() sends it. A stop that is not cached is queued, read in a
 * batch and announced by an event, after which the caller can ask again. Work that finishes later
 * carries a token of alive_ and checks it before touching the object, because the instance can be
 * destroyed in between.
 */
#include "net/API.h"

#include <algorithm>
#include <utility>

#include "core/SQL.h"
#include "core/ServiceConfig.h"
#include "net/ResultRows.h"
#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"

namespace {

using nlohmann::json;
using result_rows::resultRows;

std::unique_ptr<API>& apiSlot() {
  static std::unique_ptr<API> sInstance;
  return sInstance;
}

}  // namespace

API& API::instance() {
  std::unique_ptr<API>& api = apiSlot();
  // A private constructor, which make_unique cannot reach; the unique_ptr owns the object
  // from its first line.
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
  if (!api) api.reset(new API());
  return *api;
}

void API::resetForTesting() {
  // The next instance() call finds the slot empty and builds a new object, with empty caches and
  // no configuration taken over.
  apiSlot().reset();
}

API::API() = default;

API::~API() {
  // Callbacks that outlive this object find alive_ expired and do nothing; the frame-clock
  // calls are also taken off the juggler when it is still there. Requests in flight are left
  // to finish: the client they went out on may be gone, and ids are only unique per client.
  if (platform::Runtime::installed()) {
    if (platform::display::Juggler* juggler = platform::Runtime::current().juggler)
      juggler->removeDelayedCalls(this);
  }
}

// Either request may come out empty, and configured_ is set all the same. From then on the getters
// keep the stored answer, and only another call of this method changes it.
void API::setServiceConfig(const json& config) {
  dataMall_ = ArrivalRequest::fromServiceConfig(config);
  nowcastRequest_ = ServiceConfig::nowcastRequest(config);
  configured_ = true;
}

// Turns the configuration into requests on the first call that finds one, so the API can be made
// before the configuration is there. Until then the answer is empty and each call looks again.
const std::optional<ArrivalRequest>& API::dataMall() {
  if (const std::optional<json>& config = ServiceConfig::current(); !configured_ && config)
    setServiceConfig(*config);
  return dataMall_;
}

const std::optional<platform::HttpRequest>& API::nowcastRequest() {
  if (const std::optional<json>& config = ServiceConfig::current(); !configured_ && config)
    setServiceConfig(*config);
  return nowcastRequest_;
}

bool API::hasArrivalService() {
  return dataMall().has_value();
}

// ---------------------------------------------------------------------------------------------
// Arrival queries and their rate limit

void API::queryBusArrivalInfo(const std::string& code, const std::optional<std::string>& bus,
                              SuccessCallback success, ErrorCallback error) {
  arrivalQuery(code, bus, std::move(success), std::move(error), platform::display::kNoAnimation);
}

// firing is the id of the replay that makes this call, or kNoAnimation for a call from outside. It
// is handed to the rate limit's check along with the key and the minute.
void API::arrivalQuery(const std::string& code, const std::optional<std::string>& bus,
                       SuccessCallback success, ErrorCallback error,
                       platform::display::AnimationId firing) {
  // Marked before the limit is asked, so the stop counts as pending even when this query is
  // refused or put off.
  BUS_ARRIVAL_INFO[code].status = std::string(BUS_ARRIVAL_PENDING);

  const std::string key = ArrivalRateLimit::key(code, bus);
  const double minute = ArrivalTime::minuteStamp(platform::Runtime::clock().nowMs());
  ArrivalRateLimit::Decision decision = _recent.check(key, code, minute, firing);

  if (decision.verdict == ArrivalRateLimit::Verdict::Replay) {
    // The replay is marked before the refusal is answered, so a call made from inside the
    // error callback finds it waiting and schedules nothing more.
    auto self = std::make_shared<platform::display::AnimationId>();
    const platform::Lifetime::Token life = alive_.token();
    *self = platform::Runtime::juggler().delayCall(
        [this, life, self, code, bus, success, error] {
          // A replay is a full new query that passes through the limit again, this time with its
          // own id. The id is known only once delayCall() has returned, hence the shared slot that
          // is filled afterwards.
          if (life.alive()) arrivalQuery(code, bus, success, error, *self);
        },
        decision.replayAfterMs / 1000.0, 1, this);
    _recent.holdReplay(key, *self);
  }
  if (decision.verdict != ArrivalRateLimit::Verdict::Send) {
    // A query put off for a replay is answered here too. Its caller hears RATE_LIMITED now and may
    // hear from the same callbacks again when the replay runs, so they must bear being called
    // twice.
    if (error) error(std::string(RATE_LIMITED));
    return;
  }
  if (!dataMall()) {
    // Unlike the refusal above, this error arrives later through the queue and not from inside the
    // call.
    failLater(std::move(error));
    return;
  }
  query(dataMall_->address(code, bus), std::move(success), std::move(error));
}

void API::cancelPendingQueryBusArrivalInfo(const std::string& code) {
  // Only replays still waiting are taken off. A request already sent goes on and will call back.
  for (platform::display::AnimationId replay : _recent.releaseReplays(code))
    platform::Runtime::juggler().remove(replay);
}

// ---------------------------------------------------------------------------------------------
// Transport

platform::HttpRequestId API::query(const std::string& url, SuccessCallback success,
                                   ErrorCallback failure) {
  if (!dataMall()) {
    failLater(std::move(failure));
    // Zero means that nothing was sent.
    return 0;
  }
  auto pending = std::make_shared<InFlight>();
  pending->success = std::move(success);
  pending->failure = std::move(failure);
  // Shared for the same reason as the replay's id: the handlers are handed over before send()
  // returns the number they need.
  auto id = std::make_shared<platform::HttpRequestId>(0);
  const platform::Lifetime::Token life = alive_.token();

  platform::HttpHandlers handlers;
  handlers.onResponse = [pending](const platform::HttpResponseHead& head) {
    pending->headers = head.headers;
  };
  handlers.onComplete = [this, life, pending, id](const platform::HttpReply& reply) {
    if (!life.alive()) return;
    // Taken off the list before the callback runs, so a callback that starts another query finds
    // this one finished. The handler's own share keeps the callbacks alive until it returns.
    _callbacks.erase(*id);
    // The reply's own headers, as the head reported them (the same list either way).
    if (pending->headers.empty()) pending->headers = reply.head.headers;
    if (pending->success) pending->success(std::string(reply.body.text()), pending->headers);
  };
  handlers.onFailure = [this, life, pending, id](const platform::HttpFailure& failed) {
    if (!life.alive()) return;
    _callbacks.erase(*id);
    if (pending->failure) pending->failure(std::string(failed.body.text()));
  };
  *id = platform::Runtime::http().send(dataMall_->request(url), std::move(handlers));
  _callbacks[*id] = pending;
  return *id;
}

void API::failLater(ErrorCallback failure) {
  if (!failure) return;
  const platform::Lifetime::Token life = alive_.token();
  // Posted instead of called, so the caller has returned from its query before the error reaches
  // it. The text is empty, as there is no reply to quote.
  platform::Runtime::queue().post([life, failure = std::move(failure)] {
    if (life.alive()) failure(std::string());
  });
}

ArrivalReply::Intake API::takeArrivalReply(std::string_view body,
                                           const platform::HttpHeaders& headers) {
  return ArrivalReply::take(body, headers, BUS_ARRIVAL_INFO, platform::Runtime::clock().nowMs());
}

// ---------------------------------------------------------------------------------------------
// Bus stop records, loaded in batches

std::optional<records::Stop> API::getBusStopInfo(const std::string& code) {
  if (auto it = BUS_STOP_INFO.find(code); it != BUS_STOP_INFO.end()) return it->second;
  // The miss is answered with nothing at once; the record comes later, with EVENT_BUS_INFO_UPDATED
  // as the sign to ask again.
  queryBusStopInfo(code);
  return std::nullopt;
}

void API::purgeBusStopInfo(const std::string& code) {
  BUS_STOP_INFO.erase(code);
}

void API::queryBusStopInfo(const std::string& code) {
  if (code.empty() || BUS_STOP_INFO.contains(code) ||
      std::find(queryBusStopInfoPending.begin(), queryBusStopInfoPending.end(), code) !=
          queryBusStopInfoPending.end())
    return;
  queryBusStopInfoPending.push_back(code);
  // Every miss of one pass (one redraw of a list) ends in one statement.
  platform::display::Juggler& juggler = platform::Runtime::juggler();
  // Each new miss cancels the waiting call and sets it afresh, so thirty misses in one redraw lead
  // to a single call, a millisecond after the last.
  if (queryBusStopInfoPendingFlag != platform::display::kNoAnimation)
    juggler.remove(queryBusStopInfoPendingFlag);
  const platform::Lifetime::Token life = alive_.token();
  queryBusStopInfoPendingFlag = juggler.delayCall(
      [this, life] {
        if (life.alive()) _queryBusStopInfo();
      },
      0.001, 1, this);
}

void API::_queryBusStopInfo() {
  // Goes backwards because erasing moves the later entries down, which would make a forward walk
  // skip one. Codes whose record has arrived since they were queued are dropped here.
  for (std::size_t i = queryBusStopInfoPending.size(); i-- > 0;) {
    if (BUS_STOP_INFO.contains(queryBusStopInfoPending[i]))
      queryBusStopInfoPending.erase(queryBusStopInfoPending.begin() + i);
  }
  if (queryBusStopInfoPending.empty()) return;

  // Codes above the limit stay queued, and onBusStopInfo() sends the next batch when this one is
  // answered.
  std::size_t count = std::min(queryBusStopInfoPending.size(), MAX_CODES_PER_STATEMENT);
  json params = json::array();
  std::string text = "SELECT BS_CODE, BS_ROAD, BS_NAME, LATITUDE, LONGITUDE FROM BUS_STOPS WHERE ";
  if (count == 1) {
    text += "BS_CODE = ?";
  } else {
    text += "BS_CODE IN (";
    // Three codes give "?, ?, ?". The codes themselves travel as parameters in the same order.
    for (std::size_t i = 0; i < count; ++i) text += i ? ", ?" : "?";
    text += ")";
  }
  for (std::size_t i = 0; i < count; ++i) params.push_back(queryBusStopInfoPending[i]);
  queryBusStopInfoPending.erase(queryBusStopInfoPending.begin(),
                                queryBusStopInfoPending.begin() + count);

  const platform::Lifetime::Token life = alive_.token();
  runStatement(text, params, [this, life](const json& result) {
    if (life.alive()) onBusStopInfo(result);
  });
}

void API::onBusStopInfo(const json& result) {
  queryBusStopInfoPendingFlag = platform::display::kNoAnimation;
  bool stored = false;
  if (const json* rows = resultRows(result)) {
    for (const json& row : *rows) {
      auto code = row.find("BS_CODE");
      if (code == row.end() || !code->is_string()) continue;
      BUS_STOP_INFO[code->get<std::string>()] = records::Stop::fromRow(row);
      stored = true;
    }
  }
  // One event for the whole batch, and none when no row was stored.
  if (stored) dispatchEventWith(std::string(EVENT_BUS_INFO_UPDATED));
  // Carries on with the rest of the queue even if this batch brought nothing, or the codes left
  // over would wait for the next miss.
  if (!queryBusStopInfoPending.empty()) _queryBusStopInfo();
}

// ---------------------------------------------------------------------------------------------
// Services at a stop

void API::queryBusRoutesAtBusStop(const std::string& code, RoutesCallback callback) {
  instance().queryRoutes(code, std::move(callback));
}

std::optional<API::StopServices> API::GetBusRoutesAtBusStop(const std::string& code) {
  if (code.empty()) return std::nullopt;
  const auto& cache = instance().BUS_SERVICES_AT_BUS_STOP;
  auto it = cache.find(code);
  // Only reads the cache and starts no query; a stop not loaded yet gives nothing.
  if (it == cache.end()) return std::nullopt;
  return it->second;
}

// The cast makes the order numeric, so service 9 comes before 10, where text order would put 10
// first.
void API::queryRoutes(const std::string& code, RoutesCallback callback) {
  // A service that ends at this stop boards nobody here, unless it also starts here (a loop).
  static const std::string kText =
      "SELECT SR_SVC_NUM AS SVC_NUM, SR_ROUT_SEQ AS SVC_SEQ, SR_SVC_DIR AS SVC_DIR, "
      "SI_OP AS SVC_OP, SR_BS_CODE AS BS_CODE, SI_BS_CODE_ST AS SVC_BS_CODE_ST, "
      "SI_BS_CODE_END AS SVC_BS_CODE_END, SI_SVC_CAT AS SVC_CAT "
      "FROM BUS_ROUTES JOIN BUS_SERVICES "
      "ON SR_SVC_NUM = SI_SVC_NUM AND SR_SVC_DIR = SI_SVC_DIR "
      "WHERE SR_BS_CODE = ? AND (SR_ROUT_SEQ = 1 OR SR_BS_CODE <> SI_BS_CODE_END) "
      "ORDER BY CAST(SR_SVC_NUM AS INTEGER)";
  const platform::Lifetime::Token life = alive_.token();
  runStatement(kText, json::array({code}),
               [this, life, callback = std::move(callback)](const json& result) {
                 if (life.alive()) onRoutes(result, callback);
               });
}

void API::onRoutes(const json& result, const RoutesCallback& callback) {
  const json* rows = resultRows(result);
  // With no rows the callback is not called and the cache keeps what it had, so a caller must not
  // wait for an answer.
  if (!rows || rows->empty()) return;
  StopServices services;
  for (const json& row : *rows) {
    records::StopService service = records::StopService::fromRow(row);
    const std::string start = service.SVC_BS_CODE_ST.value_or("");
    const std::string end = service.SVC_BS_CODE_END.value_or("");
    // Called only to get the end stops' records loading; the results are not used. An empty code
    // is ignored further down, and a loop with one stop at both ends asks once.
    getBusStopInfo(start);
    if (end != start) getBusStopInfo(end);
    services.push_back(std::move(service));
  }
  // The statement asks for a single stop, so the first row's code stands for them all. Stored
  // before the callback runs, so the callback can already read the cache.
  if (const std::optional<std::string>& code = services.front().BS_CODE)
    BUS_SERVICES_AT_BUS_STOP[*code] = services;
  if (callback) callback(services);
}

void API::runStatement(const std::string& text, const json& params,
                       std::function<void(const json&)> callback) {
  // Both kinds of database query pass through here, so the observer sees each statement with its
  // parameters before it is run.
  if (observer_) observer_(text, params);
  SQL::instance().run(text, params, std::move(callback));
}
