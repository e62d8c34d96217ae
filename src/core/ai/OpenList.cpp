#include "core/ai/OpenList.h"

#include <algorithm>

void OpenList::insert(int node, double cost) {
  // Behind every entry of lower or equal cost: in the reversed array, after those of higher.
  const auto at = std::partition_point(reversed_.begin(), reversed_.end(),
                                       [cost](const Entry& e) { return e.cost > cost; });
  reversed_.insert(at, Entry{cost, node});
}

void OpenList::lower(int node, double cost) {
  const auto it = std::find_if(reversed_.begin(), reversed_.end(),
                               [node](const Entry& e) { return e.node == node; });
  if (it == reversed_.end()) return;
  reversed_.erase(it);
  insert(node, cost);
}

int OpenList::pop() {
  if (reversed_.empty()) return -1;
  const int front = reversed_.back().node;
  reversed_.pop_back();
  if (reversed_.size() > 1) {
    const double highest = reversed_.front().cost;
    auto run = reversed_.begin() + 1;
    while (run != reversed_.end() && run->cost == highest) ++run;
    std::rotate(reversed_.begin(), reversed_.begin() + 1, run);
  }
  return front;
}

std::vector<int> OpenList::entries() const {
  std::vector<int> order;
  order.reserve(reversed_.size());
  for (auto it = reversed_.rbegin(); it != reversed_.rend(); ++it) order.push_back(it->node);
  return order;
}
