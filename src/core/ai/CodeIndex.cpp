#include "core/ai/CodeIndex.h"

#include <algorithm>

std::uint32_t CodeIndex::hashOf(std::string_view code) {
  // FNV-1a: codes are a few letters and digits, and every byte counts.
  std::uint32_t hash = 2166136261u;
  for (const char c : code) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash ^ (hash >> 16);
}

void CodeIndex::rebuild(const std::vector<std::string>& codes) {
  count_ = codes.size();
  // At most half full, so a probe soon ends at a free slot.
  std::size_t capacity = 8;
  while (capacity < codes.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  mask_ = static_cast<std::uint32_t>(capacity - 1);
  for (std::size_t i = 0; i < codes.size(); ++i) place(codes, i);
}

void CodeIndex::append(const std::vector<std::string>& codes) {
  if (codes.size() != count_ + 1 || codes.size() * 2 > slots_.size()) {
    rebuild(codes);
    return;
  }
  count_ = codes.size();
  place(codes, count_ - 1);
}

void CodeIndex::place(const std::vector<std::string>& codes, std::size_t index) {
  const std::uint32_t hash = hashOf(codes[index]);
  for (std::uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.node == -1) {
      slot = Slot{static_cast<std::int32_t>(index), hash};
      return;
    }
    if (slot.hash == hash && codes[static_cast<std::size_t>(slot.node)] == codes[index]) return;
  }
}

int CodeIndex::find(std::string_view code, const std::vector<std::string>& codes) const {
  if (slots_.empty()) return -1;
  const std::uint32_t hash = hashOf(code);
  for (std::uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.node == -1) return -1;
    if (slot.hash != hash) continue;
    const auto node = static_cast<std::size_t>(slot.node);
    if (node < codes.size() && codes[node] == code) return slot.node;
    // The entry's code changed in place (or two codes share a hash): the first of that code,
    // as a scan finds it.
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
  }
}
