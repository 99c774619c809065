// The move history owns its nodes; the links are plain pointers and every node is freed exactly once.
#include "engine/History.h"

History::History() { HistoryFirst = HistoryCur = new HistoryNode; }

History::~History() { FreeAll(); }

void History::FreeAll() {
  for (HistoryNode* n = HistoryFirst; n != nullptr;) {
    HistoryNode* next = n->Next;
    delete n;
    n = next;
  }
  HistoryFirst = HistoryCur = nullptr;
}

void History::RecordMove(int32_t card, int32_t from, int32_t to) {
  HistoryCur->Card = static_cast<uint8_t>(card);
  HistoryCur->From = static_cast<uint8_t>(from);
  HistoryCur->To = static_cast<uint8_t>(to);
  auto* tail = new HistoryNode;
  tail->Prev = HistoryCur;
  HistoryCur->Next = tail;
  HistoryCur = tail;
}

void History::ClearHistory() {
  FreeAll();
  HistoryFirst = HistoryCur = new HistoryNode;
}

std::optional<HistoryNode> History::TakeBack() {
  HistoryNode* last = HistoryCur->Prev;
  if (last == nullptr) return std::nullopt;
  HistoryNode step = *last;
  delete HistoryCur;
  last->Next = nullptr;
  HistoryCur = last;
  step.Prev = step.Next = nullptr;
  return step;
}
