/*
 * Decides whether an arrival query may go out, from a map with one entry per key. An entry is
 * either a plain stamp or a waiting replay: a Replay verdict is followed by holdReplay with the
 * scheduled call, and later calls are refused until that replay fires or is released. The table
 * itself schedules and cancels nothing.
 */
#include "net/ArrivalRateLimit.h"

#include <algorithm>

namespace {
constexpr platform::display::AnimationId kNone = platform::display::kNoAnimation;
}

std::string ArrivalRateLimit::key(const std::string& code, const std::optional<std::string>& bus) {
  return code + "_" + (bus ? *bus : std::string("null"));
}

void ArrivalRateLimit::purge(double minuteStamp) {
  std::erase_if(recent_, [minuteStamp](const auto& item) {
    // An entry with a waiting replay stays whatever its age; without it, another call could send
    // while the replay still waits.
    return item.second.replay == kNone && minuteStamp - item.second.stamp >= WINDOW_MS;
  });
}

ArrivalRateLimit::Decision ArrivalRateLimit::check(const std::string& key, const std::string& code,
                                                   double minuteStamp,
                                                   platform::display::AnimationId firing) {
  purge(minuteStamp);
  auto it = recent_.find(key);
  if (it != recent_.end()) {
    Entry& entry = it->second;
    if (entry.replay != kNone) {
      // The replay that is firing now gets past its own entry and is stamped below as a new query.
      if (firing == kNone || entry.replay != firing) return {Verdict::Refuse, 0};
    } else if (double elapsed = minuteStamp - entry.stamp; elapsed < WINDOW_MS) {
      // Two calls in the same minute differ by 0, so the replay waits the full 60 000 ms.
      return {Verdict::Replay, WINDOW_MS - elapsed};
    }
  }
  recent_[key] = Entry{code, minuteStamp, kNone};
  return {Verdict::Send, 0};
}

void ArrivalRateLimit::holdReplay(const std::string& key, platform::display::AnimationId replay) {
  auto it = recent_.find(key);
  if (it != recent_.end()) it->second.replay = replay;
}

std::vector<platform::display::AnimationId> ArrivalRateLimit::releaseReplays(
    const std::string& code) {
  std::vector<platform::display::AnimationId> released;
  std::erase_if(recent_, [&](const auto& item) {
    if (item.second.code != code || item.second.replay == kNone) return false;
    // The entry goes with its replay, so the returned ids are the last record of these calls here.
    released.push_back(item.second.replay);
    return true;
  });
  return released;
}

std::size_t ArrivalRateLimit::waitingReplays() const {
  return static_cast<std::size_t>(
      std::count_if(recent_.begin(), recent_.end(),
                    [](const auto& item) { return item.second.replay != kNone; }));
}
