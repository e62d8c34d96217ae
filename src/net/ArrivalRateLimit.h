#pragma once
// The rate-limit table of the arrival queries: per key (stop code, "_", service number), the
// minute stamp of the last query sent, or a waiting replay of a refused one. At most one query
// per key per clock minute; the first refused call of a minute is replayed once, the rest are
// refused outright. The replays themselves are frame-clock calls that the owner schedules.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/juggler.h"

class ArrivalRateLimit {
public:
  static constexpr double WINDOW_MS = 60'000.0;

  enum class Verdict {
    Send,    // the minute stamp is stored: send now
    Refuse,  // a replay is already waiting
    Replay,  // refused; a replay should be scheduled after `replayAfterMs`
  };
  struct Decision {
    Verdict verdict = Verdict::Send;
    double replayAfterMs = 0;
  };

  // An empty service number and one not given at all are two different keys.
  static std::string key(const std::string& code, const std::optional<std::string>& bus);

  // Decides a call for `key` of stop `code` made in minute `minuteStamp`; `firing` names the
  // replay this call is, if it is one. Stamps a minute or more older are dropped first.
  Decision check(const std::string& key, const std::string& code, double minuteStamp,
                 platform::display::AnimationId firing = platform::display::kNoAnimation);
  // Marks `key` as waiting for replay `replay` (after a Replay verdict).
  void holdReplay(const std::string& key, platform::display::AnimationId replay);
  // Drops the waiting replays of every key of stop `code` and returns them for cancelling.
  std::vector<platform::display::AnimationId> releaseReplays(const std::string& code);

  std::size_t waitingReplays() const;
  bool empty() const { return recent_.empty(); }

private:
  struct Entry {
    std::string code;  // the stop the key belongs to
    double stamp = 0;
    platform::display::AnimationId replay = platform::display::kNoAnimation;
  };
  void purge(double minuteStamp);

  std::map<std::string, Entry> recent_;
};
