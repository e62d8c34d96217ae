#pragma once
// The open list of the rail search, popping nodes in exactly the order IndexedPriorityQ keeps
// them, ties included: ascending cost; an insert, or a lowered cost, behind its equals; and at
// each pop the list's last entry moved to the front of its equals.
//
// The entries carry their costs and sit in one contiguous array in the list's order, from a
// moving head: a pop takes the head, the move of the last entry is a rotation of the run of
// highest cost at the end (nothing, when that cost is the last entry's alone), and an insert,
// whose cost is mostly among the highest, finds its place by a short walk from the end. The
// frontier of a search over the rail network is a few dozen nodes: moving a few hundred bytes
// beats a heap's scattered steps, and a heap would still have to find the list's last entry
// at every pop. The search calls insert and pop for every node it reaches: they are inline.

#include <cstddef>
#include <vector>

class OpenList {
public:
  // Empties the list; its storage is kept for the next search.
  void clear() {
    entries_.clear();
    head_ = 0;
  }
  // Queues the node behind the entries of equal cost.
  void insert(int node, double cost) {
    if (head_ >= 1024 && head_ * 2 >= entries_.size()) compact();
    // Behind every entry of lower or equal cost: the entries of higher cost, at the end, move
    // back one place each.
    entries_.push_back(Entry{cost, node});
    std::size_t at = entries_.size() - 1;
    for (; at > head_ && entries_[at - 1].cost > cost; --at) entries_[at] = entries_[at - 1];
    entries_[at] = Entry{cost, node};
  }
  // The queued node's cost went down to `cost`: it moves behind the entries of that cost.
  // A node that is not queued is ignored.
  void lower(int node, double cost);
  // Removes and returns the first entry (-1 when empty); then the last entry moves in front of
  // its equals.
  int pop() {
    if (isEmpty()) return -1;
    const int front = entries_[head_++].node;
    // The last entry moves in front of the others of its cost, which move back one place each.
    const Entry last = entries_.back();
    std::size_t at = entries_.size() - 1;
    for (; at > head_ && entries_[at - 1].cost == last.cost; --at) {
      entries_[at] = entries_[at - 1];
    }
    entries_[at] = last;
    return front;
  }
  bool isEmpty() const { return head_ == entries_.size(); }

  // The queued nodes, first to be popped first.
  std::vector<int> entries() const;

private:
  struct Entry {
    double cost;
    int node;
  };
  // Where an entry of `cost` goes among the first `end` entries: behind every entry of lower
  // or equal cost.
  std::size_t placeFor(double cost, std::size_t end) const;
  // Most of a large array is popped entries: the list moves back to its start. (A search
  // clears the list before it grows that far.)
  void compact();

  std::vector<Entry> entries_;  // the list from entries_[head_] on
  std::size_t head_ = 0;
};
