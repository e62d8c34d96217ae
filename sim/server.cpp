/*
 * Puts the simulated services and their test controls behind one HTTP server and runs it from bind
 * to stop. A request passes the pre-routing handler, then its route, then the post-routing
 * handler, which dates the reply by the simulated clock and logs it. The arrival, map, geocoder
 * and nowcast routes build their replies through withFault, where a fault entry can delay or
 * replace them. bind must come before serve; start does both, with serving on a thread of its own.
 * stop may come from another thread and first ends the delays, then the connections, then the
 * loop.
 */
#include "sim/server.h"
#include "sim/datamall_lists.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "sim/arrival_model.h"
#include "sim/arrival_service.h"
#include "sim/controls.h"
#include "sim/datamall_lists.h"
#include "sim/geocoder.h"
#include "sim/nowcast.h"
#include "sim/options.h"
#include "sim/singapore_time.h"
#include "sim/static_map.h"
#include "sim/web_map/web_map_routes.h"

namespace sim {

namespace {

constexpr const char* kHost = "127.0.0.1";

// Shuts down every open connection this process accepted on `port`. The HTTP library's stop
// waits for each worker, and a worker holding an idle kept-alive connection only looks again
// when the connection's keep-alive timeout (5 s) runs out; shut down, it wakes at once.
void shutDownAcceptedConnections(int port) {
  // With an error code the iterator does not throw when the directory cannot be opened; the loop
  // then has nothing to visit.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    struct stat info {};
    // A descriptor may be a file or a pipe, or may have been closed since it was listed.
    if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // An accepted connection has the server's port as its local port. A client socket within this
    // process has it as the peer's port and is left alone.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != port)
      continue;
    // The listening socket has no peer; the library closes it itself.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    // Shut down, not closed: the worker still owns the descriptor, and after a close its number
    // could be given to another file while the worker uses it.
    shutdown(fd, SHUT_RDWR);
  }
}
constexpr const char* kControlPrefix = "/__sim/";
// Set by a handler whose reply must go out without a "Date" header; never sent.
constexpr const char* kOmitDateMarker = "X-Sim-Omit-Date";

// Keeps an absent parameter apart from an empty one: "?q=" gives empty text, no "q" gives nullopt.
std::optional<std::string> param(const httplib::Request& req, const char* key) {
  if (!req.has_param(key)) return std::nullopt;
  return req.get_param_value(key);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The post-routing handler sets the date after this has returned, so the wish to leave it out
// travels as a marker header that the handler removes.
void send(httplib::Response& res, const HttpReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, withCharset(reply.contentType));
  if (reply.omitDate) res.set_header(kOmitDateMarker, "1");
}

// Invalid UTF-8, which text taken from a request can contain, is replaced in the output; by
// default dump would throw on it.
void sendJson(httplib::Response& res, const nlohmann::json& body, int status = 200) {
  send(res, {status, "application/json",
             body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), false});
}

}  // namespace

// Members are built in the order they are declared: `data` has to precede the model, maps and
// geocoder made from it, and `model` has to precede `arrivals`. The HTTP handlers hold `this`, so
// the object must stay where it was built.
struct Server::Impl {
  TransitData data;
  ServerOptions options;
  SimClock clock;
  ArrivalModel model;
  ArrivalService arrivals;
  StaticMap maps;
  Geocoder geocoder;
  FaultTable faults;
  RequestLog log;
  httplib::Server http;

  std::thread thread;
  // Both flags go from false to true once and are not set back; stop reads them to tell whether
  // serving is still on its way into its loop.
  std::atomic<bool> serveBegun{false};
  std::atomic<bool> serveEnded{false};
  std::mutex waitMutex;
  std::condition_variable waitCv;
  // Guarded by waitMutex. It stays true once set, so a delay asked for after the stop ends at
  // once.
  bool stopping = false;
  // -1 until bind succeeds.
  std::atomic<int> port{-1};

  Impl(TransitData d, const ServerOptions& o)
      : data(std::move(d)),
        options(o),
        clock(o.clock),
        model(data, o.seed),
        arrivals(model),
        maps(data),
        geocoder(data) {
    routes();
  }

  std::string baseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(port.load());
  }

  // Sleeps for a delayed reply; returns early when the server stops.
  void waitFor(double ms) {
    std::unique_lock lock(waitMutex);
    // The condition covers both a wake-up without cause and a stop that came before the wait.
    // Fractions of a millisecond are dropped.
    waitCv.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(ms)),
                    [&] { return stopping; });
  }

  // Looks for a fault entry under `target`, with `fallback` as the second name to try, and builds
  // the normal reply if there is none.
  HttpReply withFault(const std::string& target, const std::string& fallback,
                      const std::function<HttpReply()>& normal) {
    std::optional<Fault> fault = faults.take(target, fallback);
    if (!fault) return normal();
    // The wait comes before the reply is built, so a delayed reply shows the clock as it is after
    // the delay.
    if (fault->delayMs > 0) waitFor(fault->delayMs);
    // These two modes bring their own reply, so the normal one is not computed. The others, such
    // as a reply cut off half way, start from the real one.
    bool replaced = fault->mode == FaultMode::Fixed || fault->mode == FaultMode::Error;
    return applyFault(*fault, replaced ? HttpReply{} : normal());
  }

  nlohmann::json timeJson() const {
    // Read once, so that "nowMs" and "iso" tell the same moment even while the clock runs.
    double now = clock.nowMs();
    return {{"nowMs", now}, {"iso", formatSingaporeIso(now)}, {"frozen", clock.frozen()}};
  }

  // Called from the pre-routing handler and from the POST route. The clock is reset before
  // timeJson, so the reply shows the restored time.
  void reset(httplib::Response& res) {
    faults.clear();
    log.clear();
    clock.reset();
    sendJson(res, {{"reset", true}, {"time", timeJson()}});
  }

  void routes();
  void controlRoutes();
};

void Server::Impl::routes() {
  // A reply leaves in more than one write; without this the second waits for the client's
  // delayed ACK (40 ms) on every kept-alive connection.
  http.set_tcp_nodelay(true);
  // The app keeps one connection to each peer: it is kept for as long as the client wants,
  // instead of being closed after every fifth request.
  http.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Covers every path under the prefix, not just arrivals. "Handled" ends the request here, so
    // its route does not run.
    if (options.accountKey && startsWith(req.path, "/ltaodataservice/") &&
        req.get_header_value("AccountKey") != *options.accountKey) {
      sendJson(res, {{"fault", {{"faultstring", "Invalid or missing AccountKey"}}}}, 401);
      return httplib::Server::HandlerResponse::Handled;
    }
    // A reset carries no body, and a client may send none at all (curl -X POST): the HTTP
    // library would refuse such a POST before routing it.
    if (req.method == "POST" && req.path == "/__sim/reset" && !req.has_header("Content-Length") &&
        !req.has_header("Transfer-Encoding")) {
      reset(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // One reading serves both the "Date" header and the log entry.
    double now = clock.nowMs();
    if (res.has_header(kOmitDateMarker))
      res.headers.erase(kOmitDateMarker);
    else
      res.set_header("Date", formatHttpDate(now));
    // Control requests stay out of the log, so that looking at it does not change its counts.
    if (!startsWith(req.path, kControlPrefix)) {
      std::size_t q = req.target.find('?');
      // The query is logged without its question mark: "/staticmap?scale=2" gives "scale=2", and a
      // target without one gives empty text.
      log.record({req.method, req.path, q == std::string::npos ? "" : req.target.substr(q + 1),
                  res.status, now});
    }
  });
  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
        sendJson(res, {{"error", "the simulator failed on this request"}}, 500);
      });
  if (options.logRequests)
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s -> %d\n", req.method.c_str(), req.target.c_str(), res.status);
    });

  http.Get("/ltaodataservice/BusArrival",
           [this](const httplib::Request& req, httplib::Response& res) {
             std::optional<std::string> stopId = param(req, "BusStopID");
             std::optional<std::string> serviceNo = param(req, "ServiceNo");
             // Stop 83139 is looked up as "stop:83139" and then as "stop:*". Without a BusStopID
             // the first name is just "stop:", which the control route cannot set, as it wants at
             // least one character.
             send(res, withFault("stop:" + stopId.value_or(""), "stop:*", [&] {
                    // The base URL is asked for at each request because the port is not known when
                    // the routes are set up.
                    return arrivals.answer(stopId, serviceNo, clock.nowMs(), baseUrl());
                  }));
           });

  http.Get("/staticmap", [this](const httplib::Request& req, httplib::Response& res) {
    // The parameters are parsed inside the callback, so a fixed or error entry answers even a
    // request that would otherwise get 400.
    send(res, withFault("staticmap", "", [&] {
           std::string error;
           std::optional<MapRequest> request =
               parseMapRequest(param(req, "center"), param(req, "size"), param(req, "scale"),
                               param(req, "zoom"), error);
           if (!request) return HttpReply{400, "text/plain", error, false};
           return maps.answer(*request);
         }));
  });

  http.Get("/geocode/search", [this](const httplib::Request& req, httplib::Response& res) {
    send(res, withFault("geocode", "", [&] { return geocoder.answerSearch(param(req, "q")); }));
  });
  http.Get("/geocode/reverse", [this](const httplib::Request& req, httplib::Response& res) {
    send(res, withFault("geocode", "", [&] {
           return geocoder.answerReverse(param(req, "lat"), param(req, "lng"));
         }));
  });

  mountNowcast(http, clock, options.nowcastAreas, options.seed, faults,
               [this](const std::string& target, const std::function<HttpReply()>& normal) {
                 return withFault(target, "", normal);
               });
  // The web map's delays also go through waitFor, so a stop cuts them short too.
  addWebMapRoutes(http, data, maps.roads(), faults, [this](double ms) { waitFor(ms); });
  mountDatamallLists(http, options.datamall);
  controlRoutes();
}

void Server::Impl::controlRoutes() {
  auto help = [](const httplib::Request&, httplib::Response& res) {
    res.set_content(helpText(), "text/plain");
  };
  http.Get("/", help);
  http.Get("/__sim/help", help);

  http.Get("/__sim/time",
           [this](const httplib::Request&, httplib::Response& res) { sendJson(res, timeJson()); });
  http.Post("/__sim/time", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<double> ms;
    std::optional<bool> frozen;
    // With exceptions off, text that is not JSON comes back as a discarded value. ISO 8601 text
    // therefore ends up in the else branch, and so does a bare number such as 1435385130000, which
    // is JSON but not an object.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_discarded() && body.is_object()) {
      // "time" is read after "ms" and wins when both are given; an unreadable "time" text clears a
      // good "ms" as well.
      for (const char* key : {"ms", "time"}) {
        auto it = body.find(key);
        if (it == body.end()) continue;
        if (it->is_number()) ms = it->get<double>();
        if (it->is_string()) ms = parseMoment(it->get<std::string>());
      }
      if (auto it = body.find("frozen"); it != body.end() && it->is_boolean())
        frozen = it->get<bool>();
    } else {
      ms = parseMoment(req.body);
    }
    // The query overrides the body's "frozen". Any value other than "1" or "true" counts as false.
    if (auto f = param(req, "frozen")) frozen = (*f == "1" || *f == "true");
    // A moment is required: {"frozen": true} alone gets 400 and leaves the clock alone.
    if (!ms) {
      sendJson(res,
               {{"error",
                 "the body must be ms since the epoch or ISO 8601 text, such as "
                 "2015-06-27T14:05:30+08:00"}},
               400);
      return;
    }
    clock.set(*ms, frozen);
    sendJson(res, timeJson());
  });
  http.Post("/__sim/advance", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<double> ms;
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    // Takes a bare number or an object with "ms": 600000 and {"ms": 600000} both move the clock on
    // by ten minutes.
    if (!body.is_discarded() && body.is_number()) ms = body.get<double>();
    if (!body.is_discarded() && body.is_object() && body.contains("ms") && body["ms"].is_number())
      ms = body["ms"].get<double>();
    if (!ms) {
      sendJson(res, {{"error", "the body must be a number of milliseconds"}}, 400);
      return;
    }
    clock.advance(*ms);
    sendJson(res, timeJson());
  });

  // The handlers below copy this lambda, since the local one is gone when controlRoutes returns. A
  // body that cannot be parsed gets 400 and sets no entry.
  auto setFault = [this](const std::string& target, const httplib::Request& req,
                         httplib::Response& res) {
    std::string error;
    std::optional<Fault> fault = parseFault(req.body, error);
    if (!fault) {
      sendJson(res, {{"error", error}}, 400);
      return;
    }
    faults.set(target, *fault);
    sendJson(res, {{"target", target}, {"fault", describeFault(*fault)}});
  };
  http.Post(R"(/__sim/stop/([^/]+))",
            [setFault](const httplib::Request& req, httplib::Response& res) {
              setFault("stop:" + std::string(req.matches[1]), req, res);
            });
  http.Post("/__sim/staticmap", [setFault](const httplib::Request& req, httplib::Response& res) {
    setFault("staticmap", req, res);
  });
  http.Post("/__sim/geocode", [setFault](const httplib::Request& req, httplib::Response& res) {
    setFault("geocode", req, res);
  });
  http.Get("/__sim/faults", [this](const httplib::Request&, httplib::Response& res) {
    sendJson(res, faults.describe());
  });
  // Reached by a reset that declares a body; one without is answered before routing.
  http.Post("/__sim/reset",
            [this](const httplib::Request&, httplib::Response& res) { reset(res); });
  http.Get("/__sim/requests", [this](const httplib::Request& req, httplib::Response& res) {
    sendJson(res, log.summary(param(req, "path")));
  });
}

// The database is loaded before a server exists, so a failure gives nullptr and a message and
// leaves no port taken.
std::unique_ptr<Server> Server::create(const ServerOptions& options, std::string& error) {
  std::optional<TransitData> data = TransitData::load(options.database, error);
  if (!data) return nullptr;
  return std::make_unique<Server>(std::move(*data), options);
}

Server::Server(TransitData data, const ServerOptions& options)
    : impl_(std::make_unique<Impl>(std::move(data), options)) {}

Server::~Server() {
  stop();
}

// Returns the port in use, or -1 on failure. Port 0 lets the system choose, and the choice is
// known before serving begins.
int Server::bind(int port) {
  int bound = port == 0 ? impl_->http.bind_to_any_port(kHost)
                        : (impl_->http.bind_to_port(kHost, port) ? port : -1);
  impl_->port = bound;
  return bound;
}

// Blocks until the server is stopped or cannot go on. serveEnded is set in either case, so that
// stop does not wait for a loop that will not run again.
bool Server::serve() {
  impl_->serveBegun = true;
  bool ok = impl_->http.listen_after_bind();
  impl_->serveEnded = true;
  return ok;
}

int Server::start(int port) {
  if (bind(port) < 0) return -1;
  // Set here as well as in serve: a stop right after start would otherwise find it false and could
  // run before the new thread has entered its loop.
  impl_->serveBegun = true;
  impl_->thread = std::thread([this] { serve(); });
  return impl_->port;
}

// Can be called again, as the destructor does after an earlier stop: the thread is joined once,
// and a server that never served skips the wait.
void Server::stop() {
  {
    std::lock_guard lock(impl_->waitMutex);
    // Changed under the mutex, so a waiter that has just tested it cannot miss the notification
    // that follows.
    impl_->stopping = true;
  }
  impl_->waitCv.notify_all();
  // Serving may not have entered its loop yet; a stop before that would be lost.
  if (impl_->serveBegun)
    while (!impl_->serveEnded && !impl_->http.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Comes before the library's stop so that idle workers are already waking. The port is -1 when
  // bind failed or was not called, and there is nothing to shut down.
  if (impl_->port > 0) shutDownAcceptedConnections(impl_->port);
  impl_->http.stop();
  // Only start creates this thread; a caller of serve gets control back when serve returns.
  if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const {
  return impl_->port;
}
std::string Server::baseUrl() const {
  return impl_->baseUrl();
}
SimClock& Server::clock() {
  return impl_->clock;
}
const TransitData& Server::data() const {
  return impl_->data;
}

}  // namespace sim
