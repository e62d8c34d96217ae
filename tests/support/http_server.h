#pragma once
// HTTP peers on 127.0.0.1 for tests.
//
//   LocalHttpServer  a cpp-httplib server on a free port: register handlers on routes(),
//                    then start(). Handlers run on the server's own threads.
//   RawHttpServer    answers every connection with one fixed byte string, for replies a
//                    library would not produce (header order, repeated headers, a reply
//                    cut off half-way).
//   Gate             lets a test hold a handler until the test says go.
//   unusedLocalPort  a port where nothing listens, for "connection refused".

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

namespace testing_support {

class LocalHttpServer {
public:
  LocalHttpServer();
  // Stops serving and waits for the server's threads.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Register handlers here before start().
  httplib::Server& routes() { return server_; }
  // Binds 127.0.0.1 on a free port and serves; connections are accepted from the return on.
  void start();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string url(std::string_view path = "/") const;

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

class RawHttpServer {
public:
  // Listens at once; each connection gets its request head read, then reply, then a close.
  explicit RawHttpServer(std::string reply);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;
  // The request heads received so far (request line and headers, up to the blank line).
  std::vector<std::string> requests() const;

private:
  void serve();

  std::string reply_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = -1;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A one-way latch: wait() blocks until open() was called or the timeout passed.
class Gate {
public:
  void open();
  // True when opened; false after the timeout (the caller then fails its test).
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool isOpen() const;

private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

int unusedLocalPort();

}  // namespace testing_support
