#pragma once
// One directed link of the rail network. A distance of 0 marks a transfer link: a change
// between two codes of one interchange, or between a station code and a branch node.

struct Edge {
  int from = 0;
  int to = 0;
  double distance = 0;  // kilometres
  double time = 0;      // riding minutes; never read on transfer links

  bool isTransfer() const { return distance == 0; }
};
