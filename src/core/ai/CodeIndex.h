#pragma once
// Each station code's node index, for the two look-ups of every search: an open-addressed
// table over a hash of the code's bytes, the code itself compared in the list of codes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CodeIndex {
public:
  // Indexes the codes; of a code given twice, the first.
  void rebuild(const std::vector<std::string>& codes);
  // Indexes the code appended last to `codes`, the list the table was built from (rebuilt as
  // it fills).
  void append(const std::vector<std::string>& codes);
  // The number of codes the table was built from.
  std::size_t size() const { return count_; }
  // The index of the code in `codes` (the list the table was built from), -1 when the table
  // does not hold it. Where the entry's code changed in place since, the list is scanned.
  int find(std::string_view code, const std::vector<std::string>& codes) const;

private:
  struct Slot {
    std::int32_t node = -1;  // -1: free
    std::uint32_t hash = 0;  // of the code as it was indexed
  };
  static std::uint32_t hashOf(std::string_view code);
  void place(const std::vector<std::string>& codes, std::size_t index);

  std::vector<Slot> slots_;
  std::uint32_t mask_ = 0;
  std::size_t count_ = 0;
};
