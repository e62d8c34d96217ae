// Replies per second from velombar-sim to one client, over one kept-alive connection and
// over a fresh connection per request ("Connection: close"), through platform/net's blocking
// client (libcurl, as the app's HTTP client uses it, every encoding it knows accepted). The
// reference is the same arrivals reply from a bare HTTP server with the library's defaults:
// compressed (brotli) when the client accepts it, the connection closed every fifth request. A
// server that lets Nagle's algorithm hold back the second write of a reply until the client's
// delayed ACK stalls each kept-alive reply by about 40 ms.

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/blocking_http_client.h"
#include "sim/server.h"

namespace {

sim::Server& server() {
  static const std::unique_ptr<sim::Server> running = [] {
    sim::ServerOptions options;
    options.database = std::string(VELOMBAR_BUILD_DIR) + "/data/20150627b.db";
    std::string error;
    auto made = sim::Server::create(options, error);
    if (!made || made->start() < 0) {
      std::fprintf(stderr, "velombar-sim did not start: %s\n", error.c_str());
      std::exit(1);
    }
    return made;
  }();
  return *running;
}

constexpr const char* kArrivals = "/ltaodataservice/BusArrival?BusStopID=08057";

// The library's defaults, serving the simulator's own reply.
class Reference {
public:
  Reference() {
    platform::BlockingHttpClient client;
    body_ =
        std::string(client.send(platform::HttpRequest(server().baseUrl() + kArrivals)).body.text());
    http_.set_tcp_nodelay(true);
    http_.Get("/ltaodataservice/BusArrival",
              [this](const httplib::Request&, httplib::Response& res) {
                res.set_content(body_, "application/json");
              });
    // Bound and listening: connections wait in the backlog until the thread accepts them.
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  ~Reference() {
    http_.stop();
    thread_.join();
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
  std::string body_;
  httplib::Server http_;
  int port_ = 0;
  std::thread thread_;
};

void replies(benchmark::State& state, const std::string& baseUrl, bool keepAlive) {
  const std::string url = baseUrl + kArrivals;
  platform::HttpRequest request(url);
  if (!keepAlive) request.addHeader("Connection", "close");
  platform::BlockingHttpClient client;
  long failures = 0;
  for (auto _ : state) {
    if (!client.send(request).transportOk) ++failures;
  }
  if (failures > 0) state.SkipWithError("requests failed");
  state.counters["replies/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KeptAliveConnection(benchmark::State& state) {
  replies(state, server().baseUrl(), true);
}
void BM_ConnectionClose(benchmark::State& state) {
  replies(state, server().baseUrl(), false);
}
void BM_ReferenceLibraryDefaults(benchmark::State& state) {
  static Reference reference;
  replies(state, reference.baseUrl(), true);
}
BENCHMARK(BM_KeptAliveConnection)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ConnectionClose)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ReferenceLibraryDefaults)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
