/*
 * Holds the open list's steps that are not inline: dropping popped entries, lowering a queued cost
 * and listing what is queued. The live part runs from head_ to the end in ascending cost.
 */
#include "core/ai/OpenList.h"

#include <algorithm>

std::size_t OpenList::placeFor(double cost, std::size_t end) const {
  while (end > head_ && entries_[end - 1].cost > cost) --end;
  return end;
}

void OpenList::compact() {
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

// With queued costs 2, 5, 7 and 9, lowering the 9 to 5 shifts the 7 back and puts the node behind
// the old 5.
void OpenList::lower(int node, double cost) {
  const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(head_);
  const auto it =
      std::find_if(first, entries_.end(), [node](const Entry& e) { return e.node == node; });
  if (it == entries_.end()) return;
  const auto from = static_cast<std::size_t>(it - entries_.begin());
  // Every entry before it that costs more than the new cost moves back one place.
  const std::size_t to = placeFor(cost, from);
  std::move_backward(entries_.begin() + static_cast<std::ptrdiff_t>(to), it, it + 1);
  entries_[to] = Entry{cost, node};
}

std::vector<int> OpenList::entries() const {
  std::vector<int> order;
  order.reserve(entries_.size() - head_);
  for (std::size_t i = head_; i < entries_.size(); ++i) order.push_back(entries_[i].node);
  return order;
}
