#pragma once
// The simulator's HTTP server: every simulated service and the test controls on one port of
// 127.0.0.1. Requests are served on a pool of threads; the services only read the data.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim/default_paths.h"
#include "sim/sim_clock.h"
#include "sim/transit_data.h"

namespace sim {

struct ServerOptions {
  std::filesystem::path database = defaultDatabase();
  std::uint64_t seed = 1;
  std::optional<std::string> accountKey;  // when set, arrival requests must carry it
  ClockStart clock;
  bool logRequests = false;  // one line per request on stderr
  std::filesystem::path nowcastAreas = defaultNowcastAreas();
  // A DataMall snapshot (BusStops.json, ...) for the list endpoints; none: they answer 404.
  std::filesystem::path datamall;
};

class Server {
public:
  // Loads the database; nullptr with `error` set when it cannot be read.
  static std::unique_ptr<Server> create(const ServerOptions& options, std::string& error);
  Server(TransitData data, const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port); the port, or -1 when binding failed.
  int bind(int port);
  // Serves until stop(); false when the server could not run.
  bool serve();
  // bind() and serve() on a thread of its own; the port, or -1.
  int start(int port = 0);
  // Stops serving and waits for the serving thread; waiting replies are cut short.
  void stop();

  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"
  SimClock& clock();
  const TransitData& data() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
