// Control model of the game's windows: ownership, z-order, hit testing, input routing and the drag service.
#include "platform/Vcl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace vcl {

// One hook shared by all labels; while it is unset, a new caption leaves the label's size alone.
std::function<void(TLabel&)> TLabel::Measure;

TForm* TControl::Form() const { return parent_ ? parent_->OwnerForm() : nullptr; }

void TControl::BringToFront() {
  if (parent_) parent_->BringToFront(this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // A control that no container has adopted has no form, and the call does nothing. A negative
  // threshold stands for the default, while 0 is kept and lets the first move start the drag.
  if (TForm* f = Form()) f->BeginDrag(this, Immediate, Threshold < 0 ? TForm::DefaultDragThreshold : Threshold);
}

TContainer::~TContainer() = default;

// Takes ownership. The control must be in the z-order before BringToFront is called, which ignores
// a control it does not find there.
void TContainer::Adopt(std::unique_ptr<TControl> control) {
  control->parent_ = this;
  TControl* raw = control.get();
  owned_.push_back(std::move(control));
  // A new control starts on top of the others of its kind.
  zorder_.push_back(raw);
  BringToFront(raw);
}

void TContainer::BringToFront(TControl* c) {
  auto it = std::find(zorder_.begin(), zorder_.end(), c);
  if (it == zorder_.end()) return;
  zorder_.erase(it);
  if (c->IsWindowed()) {
    zorder_.push_back(c);
    return;
  }
  // Graphic controls stay below every windowed control of the same container, so the windowed ones are always the
  // top of the order; the few of them are passed from the top down.
  auto firstWindowed = zorder_.end();
  while (firstWindowed != zorder_.begin() && (*std::prev(firstWindowed))->IsWindowed()) --firstWindowed;
  // With graphic g1, g2 and windowed w1 from bottom to top, bringing g1 forward gives g2, g1, w1.
  zorder_.insert(firstWindowed, c);
}

// Searches from the top down in this container's own coordinates. A hidden or disabled control
// lets the point through to what lies below it. A panel hands the point on in its own coordinates
// and answers for itself only when nothing inside it is hit.
TControl* TContainer::ControlAt(int x, int y) const {
  for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible || !c->Enabled || !c->Contains(x, y)) continue;
    if (auto* panel = dynamic_cast<TPanel*>(c)) {
      if (TControl* inner = panel->ControlAt(x - panel->Left, y - panel->Top)) return inner;
    }
    return c;
  }
  return nullptr;
}

// Looks for a spot where a direct child of this container is really the one hit, by testing a grid
// of points 6 apart from (6, 4) on. False when each of these points is covered or the control is
// too small to hold one; x and y are then unchanged.
bool TContainer::PointOn(const TControl* c, int& x, int& y) const {
  for (int dy = 4; dy < c->Height; dy += 6)
    for (int dx = 6; dx < c->Width; dx += 6)
      if (ControlAt(c->Left + dx, c->Top + dy) == c) {
        x = c->Left + dx;
        y = c->Top + dy;
        return true;
      }
  return false;
}

void TLabel::SetCaption(const std::string& text) {
  Caption = text;
  if (AutoSize && Measure) Measure(*this);
}

IPictureFiles* TImage::Files = nullptr;

void TImage::LoadPicture(const std::string& fileName) {
  // Asked before the old picture is dropped, so an exception from here would leave the image as it
  // was.
  if (Files) Files->Require(fileName);
  Picture = TPicture{};
  Picture.Name = fileName;
}

int32_t TPanel::OriginX() const {
  int32_t x = 0, y = 0;
  TForm::ClientOrigin(this, x, y);
  return x;
}

int32_t TPanel::OriginY() const {
  int32_t x = 0, y = 0;
  TForm::ClientOrigin(this, x, y);
  return y;
}

TMenuItem* TMenuItem::Add(const std::string& name, const std::string& caption, const std::string& shortCut) {
  auto item = std::make_unique<TMenuItem>();
  item->Name = name;
  item->Caption = caption;
  item->ShortCut = shortCut;
  Items.push_back(std::move(item));
  // The item lives on the heap, so the pointer stays good when Items grows.
  return Items.back().get();
}

void TMenuItem::Click() {
  if (IsEnabled() && OnClick) OnClick(nullptr);
}

void TTimer::SetEnabled(bool on) {
  // Enabling a running timer again must not restart its interval.
  if (on == enabled_) return;
  enabled_ = on;
  if (!backend_) return;
  if (on)
    backend_->Start(Interval);
  else
    backend_->Stop();
}

void TTimer::Tick() {
  // A tick that still arrives after the timer was switched off is dropped.
  if (enabled_ && OnTimer) OnTimer(nullptr);
}

// The place on the path at a given time: the first point until the start, the last one from the
// end on. Halfway through the duration, eased is 1 - 0.125 = 0.875; on a path (0,0), (100,0),
// (100,100) of length 200 that is 175 along, so 75 into the second leg: (100,75).
TPoint TGlide::At(int64_t ms) const {
  if (Path.empty()) return {};
  if (ms <= StartMs || Path.size() == 1) return Path.front();
  if (ms >= EndMs() || DurationMs <= 0) return Path.back();
  // Ease-out: quick at first, slowing down to rest, at an even pace along the path's length.
  const double u = static_cast<double>(ms - StartMs) / DurationMs;
  const double eased = 1.0 - (1.0 - u) * (1.0 - u) * (1.0 - u);
  double total = 0;
  for (size_t i = 1; i < Path.size(); ++i)
    total += std::hypot(double(Path[i].X - Path[i - 1].X), double(Path[i].Y - Path[i - 1].Y));
  double left = eased * total;
  for (size_t i = 1; i < Path.size(); ++i) {
    const double dx = Path[i].X - Path[i - 1].X, dy = Path[i].Y - Path[i - 1].Y;
    const double length = std::hypot(dx, dy);
    // Repeated points make legs of length 0, which are passed over so that nothing is divided by
    // zero.
    if (left <= length && length > 0) {
      const double f = left / length;
      return {static_cast<int32_t>(std::lround(Path[i - 1].X + f * dx)),
              static_cast<int32_t>(std::lround(Path[i - 1].Y + f * dy))};
    }
    left -= length;
  }
  // Reached when rounding leaves a small rest after the last leg, or when all points coincide.
  return Path.back();
}

TForm::TForm() = default;
TForm::~TForm() = default;

// Adds up the offsets of the enclosing containers until one is not itself a control: a button at
// (10,5) in a panel at (100,50) gives (110,55).
void TForm::ClientOrigin(const TControl* c, int32_t& x, int32_t& y) {
  x = c->Left;
  y = c->Top;
  for (TContainer* p = c->Parent(); p != nullptr;) {
    auto* asControl = dynamic_cast<TControl*>(p);
    if (!asControl) break;
    x += asControl->Left;
    y += asControl->Top;
    p = asControl->Parent();
  }
}

void TForm::MouseDown(int x, int y, TMouseButton button, TShiftState shift, bool doubleClick) {
  if (OnPointerPress) OnPointerPress();
  if (drag_.source) return;  // the drag owns the pointer until the button is released
  // Kept before any handler runs, because BeginDrag, called from within one, takes its start point
  // from here.
  lastPressX_ = x;
  lastPressY_ = y;
  TControl* target = ControlAt(x, y);
  // A press on nothing must also forget the control of an earlier press, or the release could
  // click it.
  pressed_ = nullptr;
  if (!target) return;
  int32_t ox = 0, oy = 0;
  ClientOrigin(target, ox, oy);
  switch (button) {
    case TMouseButton::mbLeft: shift |= ssLeft; break;
    case TMouseButton::mbRight: shift |= ssRight; break;
    case TMouseButton::mbMiddle: shift |= ssMiddle; break;
  }
  if (doubleClick) {
    // The second press of a double click: the double-click event first, then a press carrying the flag.
    if (button == TMouseButton::mbLeft && target->OnDblClick) target->OnDblClick(target);
    if (target->OnMouseDown) target->OnMouseDown(target, button, shift | ssDouble, x - ox, y - oy);
    // pressed_ stays empty, so the release after a double click brings no further OnClick.
    return;
  }
  // Set before the handler runs: if that begins a drag, BeginDrag clears it again and the release
  // is no click.
  if (button == TMouseButton::mbLeft) pressed_ = target;
  if (target->OnMouseDown) target->OnMouseDown(target, button, shift, x - ox, y - oy);
}

void TForm::BeginDrag(TControl* source, bool immediate, int threshold) {
  drag_ = Drag{};
  drag_.source = source;
  drag_.threshold = threshold;
  drag_.active = immediate;
  pressed_ = nullptr;
  // The press point is where the pointer is now; the caller is inside the press handler.
  drag_.startX = lastPressX_;
  drag_.startY = lastPressY_;
}

void TForm::MouseMove(int x, int y) {
  if (!drag_.source) return;
  if (!drag_.active) {
    // Each axis is measured by itself: with a threshold of 5, a move by (4,4) still waits and one
    // by (5,0) starts the drag. Once active, it stays so even if the pointer comes back.
    if (std::abs(x - drag_.startX) < drag_.threshold && std::abs(y - drag_.startY) < drag_.threshold) return;
    drag_.active = true;
  }
  TControl* target = nullptr;
  bool overForm = false;
  drag_.accepted = DragOverAt(x, y, TDragState::dsDragMove, target, overForm);
  drag_.target = target;
  drag_.targetIsForm = overForm;
}

// Asks whatever lies under the point whether it would take the drag, and reports it in target, or
// overForm when no control is there. Handlers get the point relative to their own control.
bool TForm::DragOverAt(int x, int y, TDragState state, TControl*& target, bool& overForm) {
  target = ControlAt(x, y);
  overForm = target == nullptr;
  bool accept = false;
  if (overForm) {
    // The form asks its handler with accept preset, as the component library does; the handler decides.
    accept = true;
    if (OnDragOver)
      OnDragOver(nullptr, drag_.source, x, y, state, accept);
    else
      accept = false;
    return accept;
  }
  if (!target->OnDragOver) return false;  // a control without a drag-over handler accepts nothing
  int32_t ox = 0, oy = 0;
  ClientOrigin(target, ox, oy);
  accept = true;
  target->OnDragOver(target, drag_.source, x - ox, y - oy, state, accept);
  return accept;
}

void TForm::MouseUp(int x, int y, TMouseButton button) {
  if (drag_.source) {
    if (button != TMouseButton::mbLeft) return;
    if (!drag_.active) {
      EndDrag(false, nullptr, 0, 0);
      return;
    }
    TControl* target = nullptr;
    bool overForm = false;
    // Asked anew at the release point, since the last move may have been elsewhere.
    bool accept = DragOverAt(x, y, TDragState::dsDragMove, target, overForm);
    if (accept && target && target->OnDragDrop) {
      int32_t ox = 0, oy = 0;
      ClientOrigin(target, ox, oy);
      TControl* source = drag_.source;
      // The target's drop handler runs before the source hears of the end through EndDrag. Where
      // no control takes the drop, the source gets a null target.
      target->OnDragDrop(target, source, x - ox, y - oy);
      EndDrag(true, target, x - ox, y - oy);
      return;
    }
    EndDrag(false, nullptr, 0, 0);
    return;
  }
  TControl* clicked = pressed_;
  pressed_ = nullptr;
  if (button != TMouseButton::mbLeft || !clicked) return;
  int32_t ox = 0, oy = 0;
  ClientOrigin(clicked, ox, oy);
  // A press that is released outside the control's rectangle is no click; the right and bottom
  // edges no longer belong to it.
  bool inside = x >= ox && y >= oy && x < ox + clicked->Width && y < oy + clicked->Height;
  if (inside && clicked->OnClick) clicked->OnClick(clicked);
}

void TForm::EndDrag(bool dropped, TControl* target, int x, int y) {
  TControl* source = drag_.source;
  // Cleared before the handler is called, so that the handler finds no drag running and may begin
  // a new one.
  drag_ = Drag{};
  if (source && source->OnEndDrag) source->OnEndDrag(source, dropped ? target : nullptr, x, y);
}

void TForm::CancelDrag() {
  if (drag_.source) EndDrag(false, nullptr, 0, 0);
}

void TForm::KeyEscape() { CancelDrag(); }

// Presses the default button of the topmost visible panel that has a usable one, looking only at
// buttons directly in panels directly on the form. True means such a button was found, even if it
// has no handler.
bool TForm::KeyEnter() {
  for (auto it = ZOrder().rbegin(); it != ZOrder().rend(); ++it) {
    auto* panel = dynamic_cast<TPanel*>(*it);
    if (!panel || !panel->Visible) continue;
    for (TControl* c : panel->ZOrder()) {
      auto* b = dynamic_cast<TButton*>(c);
      if (b && b->Default && b->Visible && b->Enabled) {
        if (b->OnClick) b->OnClick(b);
        return true;
      }
    }
  }
  return false;
}

void TForm::ScrollTo(int32_t h, int32_t v) {
  // Controls move against the scroll position: going from 0 to 30 shifts each by -30. Those inside
  // a panel go along, as their places are relative to it.
  int32_t dx = HorzScrollBar.Position - h;
  int32_t dy = VertScrollBar.Position - v;
  HorzScrollBar.Position = h;
  VertScrollBar.Position = v;
  if (dx == 0 && dy == 0) return;
  for (TControl* c : ZOrder()) {
    c->Left += dx;
    c->Top += dy;
  }
}

}  // namespace vcl
