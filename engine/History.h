// The move history: a doubly linked list of recorded steps that ends in an empty tail node.
#pragma once

#include "core/Step.h"

#include <cstdint>
#include <optional>

struct HistoryNode {
  HistoryNode* Prev = nullptr;
  HistoryNode* Next = nullptr;
  core::Step Step;
};

class History {
 public:
  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  HistoryNode* HistoryFirst = nullptr;
  HistoryNode* HistoryCur = nullptr;  // the empty tail

  void RecordMove(const core::Step& step);
  void ClearHistory();
  bool Empty() const { return HistoryFirst == HistoryCur; }
  // Counts every change of the history: equal counts mean the same history. A node's address cannot tell that, as
  // a step taken back frees its node and the next step recorded may get the same memory.
  uint64_t Changes() const { return changes_; }
  // Removes the latest recorded step and returns it as a value; an empty history stays as it is and gives nothing.
  std::optional<HistoryNode> TakeBack();

 private:
  void FreeAll();
  uint64_t changes_ = 0;
};
