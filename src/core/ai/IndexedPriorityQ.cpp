/*
 * Keeps node indices in a list sorted by cost, cheapest at the front, by swapping neighbours.
 * Costs live outside the list, so whoever lowers a queued node's cost must then call
 * changePriority() to restore the order.
 */
#include "core/ai/IndexedPriorityQ.h"

#include <algorithm>
#include <utility>

#include "platform/device/verify.h"

double IndexedPriorityQ::cost(std::size_t position) const {
  // The search queues only nodes of its graph, and its cost list has one entry per node.
  const int node = data[position];
  platform::verify(node >= 0 && static_cast<std::size_t>(node) < keys.size(),
                   "queued node {} has no cost: the list holds {}", node, keys.size());
  return keys[static_cast<std::size_t>(node)];
}

void IndexedPriorityQ::insert(int idx) {
  data.push_back(idx);
  reorderUp();
}

void IndexedPriorityQ::reorderUp() {
  if (!data.empty()) moveForwardFrom(data.size() - 1);
}

void IndexedPriorityQ::moveForwardFrom(std::size_t position) {
  // Adding cost 3 to 2, 4, 5 swaps it past 5 and 4 and stops behind 2. Equal costs do not swap.
  while (position > 0 && cost(position) < cost(position - 1)) {
    std::swap(data[position], data[position - 1]);
    --position;
  }
}

int IndexedPriorityQ::pop() {
  if (data.empty()) return -1;
  int front = data.front();
  // The last node fills the gap and sinks back: costs 1, 2, 4, 7 become 7, 2, 4, then 2, 4, 7.
  data.front() = data.back();
  data.pop_back();
  reorderDown();
  return front;
}

void IndexedPriorityQ::reorderDown() {
  std::size_t position = 0;
  while (position + 1 < data.size() && cost(position) > cost(position + 1)) {
    std::swap(data[position], data[position + 1]);
    ++position;
  }
}

void IndexedPriorityQ::changePriority(int idx) {
  auto it = std::find(data.begin(), data.end(), idx);
  // Moves towards the front only; an index not in the queue is ignored.
  if (it != data.end()) moveForwardFrom(static_cast<std::size_t>(it - data.begin()));
}
