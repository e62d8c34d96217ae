#pragma once
// A small deterministic hash for the simulator's random choices: the same inputs give the
// same value on every run and machine, so a seed and a clock fix every reply.

#include <cstdint>
#include <string_view>

namespace sim {

class Hasher {
public:
  explicit Hasher(std::uint64_t seed) : state_(mix(seed ^ 0x9E3779B97F4A7C15ull)) {}

  Hasher& add(std::uint64_t value) {
    state_ = mix(state_ ^ mix(value + 0x632BE59BD9B4E019ull));
    return *this;
  }
  Hasher& add(std::int64_t value) { return add(static_cast<std::uint64_t>(value)); }
  Hasher& add(int value) {
    return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
  }
  Hasher& add(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, then mixed in
    for (unsigned char c : text) {
      h ^= c;
      h *= 0x100000001B3ull;
    }
    return add(h ^ text.size());
  }

  std::uint64_t value() const { return mix(state_); }
  // Uniform in [0, 1).
  double unit() const { return static_cast<double>(value() >> 11) * (1.0 / 9007199254740992.0); }

private:
  // The splitmix64 finaliser.
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

}  // namespace sim
