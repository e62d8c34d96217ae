#pragma once
// Two tiny HTTP peers on 127.0.0.1 for the web view tests: one that answers every request
// with the same page, and one that accepts connections and never answers.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace platform::web_testing {

// A listening socket on an ephemeral loopback port.
class Listener {
public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on the loopback";
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // A connection waiting to be accepted, or -1.
  int accept() const { return accept4(fd_, nullptr, nullptr, 0); }
  int fd() const { return fd_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// Answers every request with body as an HTML page, from a thread of its own.
class PageServer {
public:
  explicit PageServer(std::string body) : body_(std::move(body)), thread_([this] { serve(); }) {}
  ~PageServer() {
    stop_ = true;
    thread_.join();
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::string url(const std::string& path) const { return listener_.url(path); }
  int requests() const { return requests_; }

private:
  // One thread, every connection at once: WebKit opens connections ahead of its requests,
  // and a connection that has sent nothing yet must not hold up one that has.
  void serve() {
    struct Client {
      int fd;
      std::string received;
    };
    std::vector<Client> clients;
    while (!stop_) {
      std::vector<pollfd> waiting{{listener_.fd(), POLLIN, 0}};
      for (const Client& client : clients) waiting.push_back({client.fd, POLLIN, 0});
      if (poll(waiting.data(), waiting.size(), 20) <= 0) continue;
      if ((waiting[0].revents & POLLIN) != 0) {
        const int fd = listener_.accept();
        if (fd >= 0) clients.push_back({fd, {}});
      }
      for (std::size_t i = 1; i < waiting.size(); ++i) {
        if (waiting[i].revents == 0) continue;
        Client& client = clients[i - 1];
        char chunk[4096];
        const ssize_t n = read(client.fd, chunk, sizeof chunk);
        if (n > 0) client.received.append(chunk, static_cast<std::size_t>(n));
        const bool complete = client.received.find("\r\n\r\n") != std::string::npos;
        if (complete) {
          ++requests_;
          const std::string reply =
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
              std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
          (void)!write(client.fd, reply.data(), reply.size());
        }
        if (complete || n <= 0) {
          close(client.fd);
          client.fd = -1;
        }
      }
      std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
    }
    for (const Client& client : clients) close(client.fd);
  }

  Listener listener_;
  std::string body_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Accepts connections and never answers, so a page fetching from it never finishes loading.
class SilentServer {
public:
  SilentServer() = default;
  ~SilentServer() {
    for (int client : clients_) close(client);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string url(const std::string& path) const { return listener_.url(path); }
  // Whether a client has connected yet.
  bool reached() {
    const int client = listener_.accept();
    if (client >= 0) clients_.push_back(client);
    return !clients_.empty();
  }

private:
  Listener listener_;
  std::vector<int> clients_;
};

}  // namespace platform::web_testing
