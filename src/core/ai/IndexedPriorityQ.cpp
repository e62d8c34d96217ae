#include "core/ai/IndexedPriorityQ.h"

#include <algorithm>
#include <limits>
#include <utility>

double IndexedPriorityQ::cost(std::size_t position) const {
  auto idx = static_cast<std::size_t>(data[position]);
  // An index outside the cost list sorts last rather than reading past it.
  return idx < keys.size() ? keys[idx] : std::numeric_limits<double>::infinity();
}

void IndexedPriorityQ::insert(int idx) {
  data.push_back(idx);
  reorderUp();
}

void IndexedPriorityQ::reorderUp() {
  if (!data.empty()) moveForwardFrom(data.size() - 1);
}

void IndexedPriorityQ::moveForwardFrom(std::size_t position) {
  while (position > 0 && cost(position) < cost(position - 1)) {
    std::swap(data[position], data[position - 1]);
    --position;
  }
}

int IndexedPriorityQ::pop() {
  if (data.empty()) return -1;
  int front = data.front();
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
  if (it != data.end()) moveForwardFrom(static_cast<std::size_t>(it - data.begin()));
}
