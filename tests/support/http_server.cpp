/*
 * Runs HTTP peers on loopback sockets, each with a serving thread that its destructor ends. The
 * library server binds first, then starts its loop. The raw one listens from its constructor on,
 * takes one connection at a time, records the request head under a mutex and sends back the same
 * bytes; a pipe carries the stop signal into its poll calls. The latch pairs a mutex with a
 * condition variable.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace {

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::abort();
}

// A listening socket on 127.0.0.1 at a free port.
int listenLocally(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) die("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname() below reads back which one it was.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) die("bind");
  if (::listen(fd, 16) != 0) die("listen");
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) die("getsockname");
  port = ntohs(address.sin_port);
  return fd;
}

std::string localUrl(int port, std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// send() may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the test program; the
// remaining bytes are then dropped.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// Replies go out at once on kept-alive connections, as the simulator's do.
LocalHttpServer::LocalHttpServer() {
  server_.set_tcp_nodelay(true);
}

LocalHttpServer::~LocalHttpServer() {
  server_.stop();
  // Not joinable when start() was never called.
  if (thread_.joinable()) thread_.join();
}

void LocalHttpServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) die("bind_to_any_port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() before the listening loop has begun is lost and the loop then never ends: a test
  // that finishes quickly would hang in the destructor. Wait until it runs.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalHttpServer::url(std::string_view path) const {
  return localUrl(port_, path);
}

RawHttpServer::RawHttpServer(std::string reply) : reply_(std::move(reply)) {
  listener_ = listenLocally(port_);
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) die("pipe2");
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  char stop = 1;
  if (::write(stopPipe_[1], &stop, 1) != 1) die("write");
  // The thread uses the listener and the pipe until it returns, so the closes have to come after
  // the join.
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string RawHttpServer::url(std::string_view path) const {
  return localUrl(port_, path);
}

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    // The stop byte is never read, so the pipe stays readable for whichever poll looks at it next.
    if (fds[1].revents != 0) return;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string head;
    char chunk[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd in[2] = {{client, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (::poll(in, 2, -1) < 0 && errno != EINTR) break;
      if (in[1].revents != 0) {
        ::close(client);
        return;
      }
      ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      head.append(chunk, static_cast<std::size_t>(n));
    }
    // Cuts the blank line and whatever part of a body came with it. A head the client broke off is
    // kept as it is.
    if (auto end = head.find("\r\n\r\n"); end != std::string::npos) head.resize(end);
    {
      // Recorded before the reply goes out, so a client that has its reply finds its request in
      // requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
    }
    writeAll(client, reply_);
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
  }
}

void Gate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  opened_.notify_all();
}

bool Gate::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate covers an open() that came before the wait, and spurious wakeups.
  return opened_.wait_for(lock, timeout, [this] { return open_; });
}

bool Gate::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

int unusedLocalPort() {
  int port = 0;
  // Binding proves the port free at this moment; closing leaves it without a listener.
  int fd = listenLocally(port);
  ::close(fd);
  return port;
}

}  // namespace testing_support
