/*
 * Prepares a curl handle for one HTTP exchange, collects the reply and turns curl's result into a
 * TransferOutcome. configure() copies the request and settings into the handle and registers the
 * callbacks; while curl runs the transfer, onHeader() and onBody() fill the Exchange, and
 * outcomeOf() then moves the results out. The Exchange is the state they share, and curl holds
 * plain pointers to it, so it must stay alive and in place until the transfer is over.
 */
#include "platform/net/curl_exchange.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <set>

#include <mutex>
#include <string_view>

#include "platform/device/app_version.h"
#include "platform/device/secret_text.h"

namespace platform::curl {

namespace {

std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "HTTP/1.1 404 Not Found", "HTTP/2 200": the status, or 0.
int statusOfLine(std::string_view line) {
  // The three characters after the first space must be digits. In "HTTP/2 200" the space is at 6
  // and the length is 10, just enough, and the status grows as 2, 20, 200.
  auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    char c = line[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// curl calls this once per header line. Returning anything but the full length would make it abort
// the transfer, so lines that are not understood are still counted as taken.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (t.headDelivered) return size * count;  // trailers
  if (line.starts_with("HTTP/")) {
    // A new status line starts the head afresh, which discards the headers of an interim reply.
    t.head = HttpResponseHead{statusOfLine(line), {}};
  } else if (line.empty()) {
    // A blank line ends a head, but a 1xx reply is followed by the real one. After "100 Continue"
    // nothing is delivered; after the 200 that follows, onHead runs, once per exchange.
    if (t.head.status >= 200) {
      t.headDelivered = true;
      if (t.onHead) t.onHead(t.head);
    }
  } else if ((line.front() == ' ' || line.front() == '\t') && !t.head.headers.empty()) {
    // A line starting with a blank continues the previous header, so its text is joined to that
    // value with one space.
    auto& value = t.head.headers.back().value;
    value += ' ';
    value += trimmed(line);
  } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    t.head.headers.push_back(
        {std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))});
  }
  return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Exchange*>(user);
  std::size_t n = size * count;
  // Checked before storing, so the buffer never grows past the limit. With a limit of 1000 and 900
  // bytes held, 100 more are accepted and 101 are refused.
  if (t.body.bytes.size() + n > t.settings.maxBodyBytes) {
    t.tooLarge = true;
    return 0;  // makes curl end the transfer with a write error
  }
  t.body.bytes.insert(t.body.bytes.end(), data, data + n);
  return n;
}

// Every connection's socket is closed on exec, so that a program the app starts never holds
// a connection of ours.
curl_socket_t openSealedSocket(void*, curlsocktype, curl_sockaddr* address) {
  // Setting the flag in the socket call itself leaves no moment in which another thread could
  // start a program that inherits the socket.
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

}  // namespace

CURLM* newMultiSealed() {
  // The descriptors that appear while the handle is made are marked. Another thread opening
  // one at that moment gets it marked too, which only keeps it out of programs we start.
  auto open = [] {
    std::set<int> fds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
      const std::string name = entry.path().filename().string();
      int fd = -1;
      if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc())
        fds.insert(fd);
    }
    return fds;
  };
  const std::set<int> before = open();
  CURLM* multi = curl_multi_init();
  for (int fd : open()) {
    if (before.count(fd) > 0) continue;
    // Setting the flags replaces them all, so the present ones are read first and kept. A negative
    // answer means the descriptor has closed since it was listed.
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  return multi;
}

void ListCleanup::operator()(curl_slist* list) const {
  // Header values can hold keys, so the text is overwritten before the memory goes back to the
  // allocator.
  for (curl_slist* entry = list; entry != nullptr; entry = entry->next)
    if (entry->data != nullptr) wipeBytes(entry->data, std::strlen(entry->data));
  curl_slist_free_all(list);
}

void initialiseOnce() {
  static std::once_flag once;
  // Callers arriving together wait until the first has finished the global setup.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns nothing on success, or the reason the request cannot be sent.
std::optional<std::string> configure(CURL* easy, Exchange& t) {
  const HttpRequest& request = t.request;
  const HttpSettings& settings = t.settings;
  for (const auto& header : request.headers()) {
    // "Name:" alone would remove the header; "Name;" sends it empty.
    std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    // curl copies the text, so the line can be wiped at once. On failure it returns null and the
    // old list still belongs to t.headers.
    curl_slist* grown = curl_slist_append(t.headers.get(), line.c_str());
    wipe(line);
    if (grown == nullptr) return "out of memory";
    // The list grew in place: its head, now `grown`, is owned again at once.
    static_cast<void>(t.headers.release());
    // From the second header on, `grown` is the same head as before; a reset without the release
    // would free the list just extended.
    t.headers.reset(grown);
  }
  const std::string userAgent =
      settings.userAgent.empty() ? "Velombar/" + std::string(appVersion()) : settings.userAgent;
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    // After the first failure the remaining options are skipped, so one test of `ok` covers a
    // whole group.
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_PRIVATE, static_cast<void*>(&t));
  set(CURLOPT_ERRORBUFFER, t.errorBuffer);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_OPENSOCKETFUNCTION, &openSealedSocket);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_USERAGENT, userAgent.c_str());  // curl keeps its own copy
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
  if (!settings.useProxy) set(CURLOPT_NOPROXY, "*");
  set(CURLOPT_HEADERFUNCTION, &onHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
  set(CURLOPT_WRITEFUNCTION, &onBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_HTTPHEADER, t.headers.get());
  if (!ok) return "the HTTP client could not prepare a request";

  // Set apart from the group so that a bad address gets its own message.
  if (curl_easy_setopt(easy, CURLOPT_URL, request.url().c_str()) != CURLE_OK) {
    return "the address is not usable";
  }
  const std::string& method = request.method();
  const auto& body = request.body();
  // A GET with a body takes the last branch instead, where the method name is set by hand over a
  // request that carries data.
  if (method == "GET" && body.empty()) {
    set(CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
    // An empty POST enters too, so that it is sent as a POST of length 0. The size goes first
    // because curl copies that many bytes; otherwise it would stop at the first zero byte.
    if (method == "POST" || !body.empty()) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      set(CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    }
  }
  if (!ok) return "the HTTP client could not prepare a request";
  return std::nullopt;
}

// Call once per exchange, since the head and body are moved out. The body is handed over even
// after a failure and may then be partial.
TransferOutcome outcomeOf(Exchange& t, CURLcode code) {
  TransferOutcome outcome;
  outcome.transportOk = code == CURLE_OK;
  // Tested first, because curl itself would only report a write error for a refused body.
  if (t.tooLarge) {
    outcome.error = "reply larger than " + std::to_string(t.settings.maxBodyBytes) + " bytes";
  } else if (!outcome.transportOk) {
    outcome.error = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
  }
  // An undelivered head may be interim or incomplete, so it is left out.
  if (t.headDelivered) outcome.head = std::move(t.head);
  outcome.body = std::move(t.body);
  return outcome;
}

}  // namespace platform::curl
