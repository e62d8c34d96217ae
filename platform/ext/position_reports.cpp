#include "platform/ext/position_reports.h"

#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

namespace platform::ext {

namespace {

// Metres per degree of latitude on the 6378.137 km sphere.
constexpr double kMetresPerDegree = 6378137.0 * std::numbers::pi / 180;

}  // namespace

std::string PositionReports::payload(const DesktopExtensionOptions& options, std::size_t index) {
  const auto& series = options.accuracySeries;
  double accuracy = index < series.size() ? series[index] : 0;
  double last = series.empty() ? 0 : series.back();
  // With radii 65, 40, 18 the reports lie 23.5, 11 and 0 metres north of the position.
  double northMetres = (accuracy - last) / 2;
  return nlohmann::json{{"latitude", options.position.latitude + northMetres / kMetresPerDegree},
                        {"longitude", options.position.longitude},
                        {"accuracy", accuracy}}
      .dump();
}

void PositionReports::start(display::Juggler& juggler, const DesktopExtensionOptions& options,
                            Deliver deliver) {
  stop();
  if (options.accuracySeries.empty()) return;
  juggler_ = &juggler;
  auto count = options.accuracySeries.size();
  auto next = std::make_shared<std::size_t>(0);
  const platform::Lifetime::Token life = life_.token();
  // The series keeps its course only: not the rest of the options, which hold the data text.
  auto course = std::make_shared<DesktopExtensionOptions>();
  course->position = options.position;
  course->accuracySeries = options.accuracySeries;
  call_ = juggler.delayCall(
      [this, life, next, count, course, deliver = std::move(deliver)] {
        if (!life.alive()) return;
        std::size_t index = (*next)++;
        if (index + 1 >= count) call_ = display::kNoAnimation;  // the series is over
        deliver(payload(*course, index));
      },
      options.reportIntervalSeconds, static_cast<int>(count));
}

void PositionReports::stop() {
  if (juggler_ != nullptr && call_ != display::kNoAnimation) juggler_->remove(call_);
  call_ = display::kNoAnimation;
}

bool PositionReports::running() const {
  return call_ != display::kNoAnimation;
}

}  // namespace platform::ext
