#pragma once
// ISO 8601 moments as scenarios write them: "2015-06-27T08:05:30+08:00", with "Z", an
// offset, or no zone (Singapore time, where the app's riders are), optional ".mmm", and a
// space allowed instead of "T".

#include <optional>
#include <string_view>

namespace platform::automation {

// Milliseconds since the epoch; nullopt when the text is not such a moment.
std::optional<double> parseIsoMoment(std::string_view text);

}  // namespace platform::automation
