#pragma once
// One series of position reports on the frame clock, as a phone's location service gives
// them: a coarse fix first, then better ones, one every interval. Each report lies north of
// the configured position by half the difference between its radius and the last one's, so
// the series closes in on the position (and the app's refinement sees it move); the last
// report is the position itself.

#include <functional>
#include <memory>
#include <string>

#include "platform/device/lifetime.h"
#include "platform/display/juggler.h"
#include "platform/ext/desktop_options.h"

namespace platform::ext {

class PositionReports {
public:
  // payload: {"latitude": .., "longitude": .., "accuracy": ..} as JSON text.
  using Deliver = std::function<void(const std::string& payload)>;

  PositionReports() = default;
  PositionReports(const PositionReports&) = delete;
  PositionReports& operator=(const PositionReports&) = delete;

  // Starts a series on juggler (replacing one in progress).
  void start(display::Juggler& juggler, const DesktopExtensionOptions& options, Deliver deliver);
  // Stops the series in progress, if any.
  void stop();
  bool running() const;

  // The payload of report `index` (0-based) of a series.
  static std::string payload(const DesktopExtensionOptions& options, std::size_t index);

private:
  display::Juggler* juggler_ = nullptr;
  display::AnimationId call_ = display::kNoAnimation;
  // Expires with this object, so a report that falls due after it is gone does nothing.
  platform::Lifetime life_;
};

}  // namespace platform::ext
