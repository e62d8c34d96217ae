// Replies per second from velombar-sim to one client, over one kept-alive connection and
// over a fresh connection per request ("Connection: close"), through platform/net's blocking
// client (libcurl, as the app's HTTP client uses it). A server that lets Nagle's algorithm hold
// back the second write of a reply until the client's delayed ACK stalls each kept-alive reply by
// about 40 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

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

void replies(benchmark::State& state, bool keepAlive) {
  const std::string url = server().baseUrl() + "/ltaodataservice/BusArrival?BusStopID=08057";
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
  replies(state, true);
}
void BM_ConnectionClose(benchmark::State& state) {
  replies(state, false);
}
BENCHMARK(BM_KeptAliveConnection)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ConnectionClose)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
