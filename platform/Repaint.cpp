// Which areas of a form an event has changed, so a window repaints only those: a card moved by one drag step
// costs the rectangles it left and entered, never the whole table.
#include "platform/Repaint.h"

#include <algorithm>

namespace vcl {

void RepaintTracker::Capture(Looks& looks) const {
  looks.clear();
  looks.reserve(form_.ZOrder().size());
  int z = 0;
  for (const TControl* c : form_.ZOrder()) {
    Look l;
    l.rect = QRect(c->Left, c->Top, c->Width, c->Height);
    l.visible = c->Visible;
    l.z = z++;
    if (auto* img = dynamic_cast<const TImage*>(c)) l.picture = img->Picture;
    if (auto* label = dynamic_cast<const TLabel*>(c)) {
      l.text = label->Caption;
      l.color = label->Font.Color;
    }
    if (auto* panel = dynamic_cast<const TPanel*>(c)) {
      for (const TControl* inner : panel->ZOrder())
        if (auto* label = dynamic_cast<const TLabel*>(inner)) l.text += label->Caption + '\n';
    }
    looks.emplace_back(c, std::move(l));
  }
}

void RepaintTracker::Take() { Capture(before_); }

std::optional<QRegion> RepaintTracker::Changed() {
  Capture(after_);
  const Looks& before = before_;
  const Looks& after = after_;
  if (after.size() != before.size()) return std::nullopt;
  // Controls keep their identity; only the order among them changes. Index the old looks by control, looking
  // first at the same place, where most controls stay.
  std::vector<const Look*> old(after.size(), nullptr);
  for (size_t i = 0; i < after.size(); ++i) {
    if (before[i].first == after[i].first) {
      old[i] = &before[i].second;
      continue;
    }
    for (size_t j = 0; j < before.size(); ++j)
      if (before[j].first == after[i].first) {
        old[i] = &before[j].second;
        break;
      }
    if (!old[i]) return std::nullopt;
  }
  // Raising a control changes the index of every control above it, but only the raised one changed its place
  // among the others: those that keep their order form the longest increasing run of old indices.
  std::vector<bool> kept(after.size(), false);
  {
    std::vector<int> tails, tailAt, prev(after.size(), -1);
    for (size_t i = 0; i < after.size(); ++i) {
      const int z = old[i]->z;
      auto it = std::lower_bound(tails.begin(), tails.end(), z);
      const size_t len = size_t(it - tails.begin());
      if (it == tails.end()) {
        tails.push_back(z);
        tailAt.push_back(int(i));
      } else {
        *it = z;
        tailAt[len] = int(i);
      }
      prev[i] = len > 0 ? tailAt[len - 1] : -1;
    }
    for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = prev[size_t(i)]) kept[size_t(i)] = true;
  }
  QRegion dirty;
  for (size_t i = 0; i < after.size(); ++i) {
    const Look& now = after[i].second;
    const Look* was = old[i];
    const bool same = was->rect == now.rect && was->visible == now.visible && kept[i] && was->picture == now.picture &&
                      was->text == now.text && was->color == now.color;
    if (same) continue;
    if (was->visible) dirty += was->rect;
    if (now.visible) dirty += now.rect;
  }
  return dirty;
}

}  // namespace vcl
