#pragma once
// The open list of the shortest-path search as a binary heap, popping nodes in exactly the
// order of the sorted list IndexedPriorityQ keeps, ties included, in O(log n) a step.
//
// The list's order among equal costs is an order of arrival: an insert, or a lowered cost,
// goes behind its equals; a pop moves the list's last entry to the front, where it ends up in
// front of its equals. Each entry therefore carries a rank: inserts and lowered costs take the
// next rank up, and the entry a pop moves to the front takes the next rank down. The heap is
// ordered by (cost, rank). The list's last entry is the one of highest (cost, rank); a min-heap
// keeps it among its leaves, so a pop finds it there.

#include <cstddef>
#include <cstdint>
#include <vector>

class HeapPriorityQ {
public:
  // keys: the search's live costs, one per node; nodes are 0 .. keys.size() - 1.
  explicit HeapPriorityQ(const std::vector<double>& keys);

  void insert(int idx);
  // Removes and returns the entry of lowest (cost, rank); -1 when empty.
  int pop();
  // After the cost of a queued node was lowered. A node that is not queued is ignored.
  void changePriority(int idx);
  bool isEmpty() const { return heap_.empty(); }

  // The queued indices in the order they would be popped (for tests; O(n log n)).
  std::vector<int> entries() const;

private:
  bool before(int a, int b) const;
  void siftUp(std::size_t position);
  void siftDown(std::size_t position);
  void place(std::size_t position, int node);
  void checkNode(int node) const;

  const std::vector<double>& keys_;
  std::vector<int> heap_;
  std::vector<std::int64_t> rank_;     // per node
  std::vector<std::ptrdiff_t> where_;  // per node: its heap position, -1 when not queued
  std::int64_t nextUp_ = 1;
  std::int64_t nextDown_ = -1;
};
