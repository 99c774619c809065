// The move history owns its nodes; the links are plain pointers and every node is freed exactly once.
#include "engine/History.h"

// Recording fills the tail and appends a new one; taking back frees the tail and reuses its
// predecessor, so a lone node means no steps.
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

void History::RecordMove(const core::Step& step) {
  HistoryCur->Step = step;
  auto* tail = new HistoryNode;
  tail->Prev = HistoryCur;
  HistoryCur->Next = tail;
  HistoryCur = tail;
  ++changes_;
}

void History::ClearHistory() {
  FreeAll();
  HistoryFirst = HistoryCur = new HistoryNode;
  ++changes_;
}

std::optional<HistoryNode> History::TakeBack() {
  HistoryNode* last = HistoryCur->Prev;
  if (last == nullptr) return std::nullopt;
  HistoryNode step = *last;
  // The node of the step taken back becomes the tail; its old Step stays until RecordMove
  // overwrites it.
  delete HistoryCur;
  last->Next = nullptr;
  HistoryCur = last;
  ++changes_;
  // The copy's Next still points at the tail just freed.
  step.Prev = step.Next = nullptr;
  return step;
}
