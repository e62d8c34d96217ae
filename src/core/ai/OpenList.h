#pragma once
// The open list of the rail search, popping nodes in exactly the order IndexedPriorityQ keeps
// them, ties included: ascending cost; an insert, or a lowered cost, behind its equals; and at
// each pop the list's last entry moved to the front of its equals.
//
// The entries carry their costs and sit in one contiguous array, last entry first, so a pop
// takes the array's end and the move of the last entry is a rotation of the run of highest
// cost at its start (nothing, when that cost is the last entry's alone). The frontier of a
// search over the rail network is a few dozen nodes: moving a few hundred bytes beats a
// heap's scattered steps, and the heap would still have to find the list's last entry at
// every pop.

#include <vector>

class OpenList {
public:
  // Empties the list; its storage is kept for the next search.
  void clear() { reversed_.clear(); }
  // Queues the node behind the entries of equal cost.
  void insert(int node, double cost);
  // The queued node's cost went down to `cost`: it moves behind the entries of that cost.
  // A node that is not queued is ignored.
  void lower(int node, double cost);
  // Removes and returns the first entry (-1 when empty); then the last entry moves in front of
  // its equals.
  int pop();
  bool isEmpty() const { return reversed_.empty(); }

  // The queued nodes, first to be popped first.
  std::vector<int> entries() const;

private:
  struct Entry {
    double cost;
    int node;
  };
  std::vector<Entry> reversed_;  // the list from its last entry to its first
};
