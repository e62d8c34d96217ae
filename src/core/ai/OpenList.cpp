#include "core/ai/OpenList.h"

#include <algorithm>

std::size_t OpenList::placeFor(double cost, std::size_t end) const {
  while (end > head_ && entries_[end - 1].cost > cost) --end;
  return end;
}

void OpenList::insert(int node, double cost) {
  if (head_ >= 1024 && head_ * 2 >= entries_.size()) {
    // Most of a large array is popped entries: the list moves back to its start. (A search
    // clears the list before it grows that far.)
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  // Behind every entry of lower or equal cost: the entries of higher cost, at the end, move
  // back one place each.
  entries_.push_back(Entry{cost, node});
  std::size_t at = entries_.size() - 1;
  for (; at > head_ && entries_[at - 1].cost > cost; --at) entries_[at] = entries_[at - 1];
  entries_[at] = Entry{cost, node};
}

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

int OpenList::pop() {
  if (isEmpty()) return -1;
  const int front = entries_[head_++].node;
  // The last entry moves in front of the others of its cost, which move back one place each.
  const Entry last = entries_.back();
  std::size_t at = entries_.size() - 1;
  for (; at > head_ && entries_[at - 1].cost == last.cost; --at) entries_[at] = entries_[at - 1];
  entries_[at] = last;
  return front;
}

std::vector<int> OpenList::entries() const {
  std::vector<int> order;
  order.reserve(entries_.size() - head_);
  for (std::size_t i = head_; i < entries_.size(); ++i) order.push_back(entries_[i].node);
  return order;
}
