// The move history: a doubly linked list of recorded steps that ends in an empty tail node.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

struct HistoryNode {
  HistoryNode* Prev = nullptr;
  HistoryNode* Next = nullptr;
  uint8_t Card = 0;
  uint8_t From = 0;
  uint8_t To = 0;  // 0 stock deal, 1..10 run moved onto that column, 11..18 family removed
};

class History {
 public:
  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  HistoryNode* HistoryFirst = nullptr;
  HistoryNode* HistoryCur = nullptr;  // the empty tail

  void RecordMove(int32_t card, int32_t from, int32_t to);
  void ClearHistory();
  bool Empty() const { return HistoryFirst == HistoryCur; }
  // Removes the latest recorded step and returns it as a value; an empty history stays as it is and gives nothing.
  std::optional<HistoryNode> TakeBack();

 private:
  void FreeAll();
};
