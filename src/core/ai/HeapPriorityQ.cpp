/*
 * Keeps a binary min-heap of node numbers whose costs live in the caller's list. Equal costs are
 * told apart by rank_, and where_ gives a queued node's position in heap_, so a lowered cost is
 * sifted up without searching for its entry. Because the costs are read live, changePriority must
 * follow a lowered cost before any other heap operation, or the heap's order no longer holds.
 */
#include "core/ai/HeapPriorityQ.h"

#include <algorithm>

#include "platform/device/verify.h"

HeapPriorityQ::HeapPriorityQ(const std::vector<double>& keys)
    : keys_(keys), rank_(keys.size(), 0), where_(keys.size(), -1) {}

void HeapPriorityQ::checkNode(int node) const {
  // The search queues only nodes of its graph, and its cost list has one entry per node.
  platform::verify(
      node >= 0 && static_cast<std::size_t>(node) < keys_.size() && keys_.size() == where_.size(),
      "queued node {} has no cost: the list holds {}", node, keys_.size());
}

bool HeapPriorityQ::before(int a, int b) const {
  const double ca = keys_[static_cast<std::size_t>(a)];
  const double cb = keys_[static_cast<std::size_t>(b)];
  if (ca != cb) return ca < cb;
  return rank_[static_cast<std::size_t>(a)] < rank_[static_cast<std::size_t>(b)];
}

void HeapPriorityQ::place(std::size_t position, int node) {
  heap_[position] = node;
  where_[static_cast<std::size_t>(node)] = static_cast<std::ptrdiff_t>(position);
}

void HeapPriorityQ::siftUp(std::size_t position) {
  // The moving node is held aside while parents shift down, and is written once, where it comes to
  // rest.
  const int node = heap_[position];
  while (position > 0) {
    const std::size_t parent = (position - 1) / 2;
    if (!before(node, heap_[parent])) break;
    place(position, heap_[parent]);
    position = parent;
  }
  place(position, node);
}

void HeapPriorityQ::siftDown(std::size_t position) {
  const int node = heap_[position];
  const std::size_t size = heap_.size();
  while (true) {
    std::size_t child = 2 * position + 1;
    if (child >= size) break;
    if (child + 1 < size && before(heap_[child + 1], heap_[child])) ++child;
    if (!before(heap_[child], node)) break;
    place(position, heap_[child]);
    position = child;
  }
  place(position, node);
}

void HeapPriorityQ::insert(int idx) {
  checkNode(idx);
  if (where_[static_cast<std::size_t>(idx)] >= 0) return changePriority(idx);
  rank_[static_cast<std::size_t>(idx)] = nextUp_++;
  heap_.push_back(idx);
  siftUp(heap_.size() - 1);
}

int HeapPriorityQ::pop() {
  if (heap_.empty()) return -1;
  const int front = heap_.front();
  where_[static_cast<std::size_t>(front)] = -1;
  const int last = heap_.back();
  heap_.pop_back();
  if (heap_.empty()) return front;
  place(0, last);
  siftDown(0);
  // The sorted list's last entry, the highest (cost, rank), is a leaf of the heap; it moves in
  // front of its equals.
  std::size_t highest = heap_.size() / 2;
  for (std::size_t i = highest + 1; i < heap_.size(); ++i) {
    if (before(heap_[highest], heap_[i])) highest = i;
  }
  // With B and C both at cost 7 and ranks 2 and 3, C is the highest. Its new rank of -1 puts it
  // ahead of B, so C is popped first.
  const int moved = heap_[highest];
  rank_[static_cast<std::size_t>(moved)] = nextDown_--;
  siftUp(highest);
  return front;
}

void HeapPriorityQ::changePriority(int idx) {
  if (idx < 0 || static_cast<std::size_t>(idx) >= where_.size()) return;  // never queued
  const std::ptrdiff_t at = where_[static_cast<std::size_t>(idx)];
  if (at < 0) return;
  // The entry can only move up, so the new cost must be lower than the old one. The fresh rank
  // puts it behind the entries already at that cost.
  rank_[static_cast<std::size_t>(idx)] = nextUp_++;
  siftUp(static_cast<std::size_t>(at));
}

std::vector<int> HeapPriorityQ::entries() const {
  std::vector<int> order = heap_;
  std::sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
  return order;
}
