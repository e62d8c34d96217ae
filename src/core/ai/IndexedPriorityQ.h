#pragma once
// The open list of one shortest-path search: node indices kept in ascending order of their
// cost, the costs read live from the search's own list (shared, never copied).
//
// The list is kept sorted by moving one entry at a time, and the strict comparisons decide
// ties: an inserted entry ends up behind the entries of equal cost, and the entry moved to
// the front by a pop ends up in front of its equals. Which of two equal paths a search
// returns follows from this. The search itself runs on OpenList, which pops in this list's
// order with less work; this list stays as the order's definition, which its tests hold it to.

#include <vector>

class IndexedPriorityQ {
public:
  explicit IndexedPriorityQ(const std::vector<double>& keys) : keys(keys) {}

  // Appends the index, then moves it forward past every entry of higher cost.
  void insert(int idx);
  void reorderUp();
  // Removes and returns the first entry (-1 when empty); the last entry takes its place and
  // moves backward past every entry of lower cost.
  int pop();
  void reorderDown();
  // After the cost of a queued node was lowered: moves its entry forward past every entry of
  // higher cost. A node that is not queued is ignored.
  void changePriority(int idx);
  bool isEmpty() const { return data.empty(); }

  // The queued indices, first to be popped first.
  const std::vector<int>& entries() const { return data; }

private:
  double cost(std::size_t position) const;
  void moveForwardFrom(std::size_t position);

  const std::vector<double>& keys;
  std::vector<int> data;
};
