#pragma once
// Keeps velombar-sim on the app's device clock during a scripted run: the run tells it the
// time (POST {base}/__sim/time with the milliseconds, frozen) before each request the app
// sends and after each step, and the call returns only once the simulator has answered, so
// the request is answered for that very moment. Start the simulator with --frozen-clock so
// that it does not run on by itself in between.
//
// Only loopback addresses are accepted: the link speaks to a local test server, never to a
// service on the network.

#include <memory>
#include <string>

namespace platform {
class BlockingHttpClient;
}

namespace platform::automation {

class SimClockLink {
public:
  // base: "http://127.0.0.1:PORT" (or localhost); a trailing "/" is dropped.
  explicit SimClockLink(std::string base);
  ~SimClockLink();
  SimClockLink(const SimClockLink&) = delete;
  SimClockLink& operator=(const SimClockLink&) = delete;

  // Whether the base is a loopback http address.
  static bool acceptable(const std::string& base);

  // Tells the simulator `ms`; false with error() set when it did not answer 2xx. Repeating
  // the last time sent makes no request.
  bool post(double ms);
  const std::string& error() const { return error_; }

private:
  std::string url_;
  std::unique_ptr<platform::BlockingHttpClient> client_;
  std::string error_;
  double lastMs_ = -1;
};

}  // namespace platform::automation
