// The Qt widget that paints a form model in z-order and feeds it pointer and key input.
#include "platform/FormView.h"

#include "platform/AccessibleForm.h"
#include "platform/PictureCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <malloc.h>
#include <set>

namespace vcl {

namespace {

QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

Qt::Alignment QtAlign(TAlignment a) {
  switch (a) {
    case TAlignment::taCenter: return Qt::AlignHCenter;
    case TAlignment::taRightJustify: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

TMouseButton ButtonOf(const QMouseEvent* e) {
  switch (e->button()) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
  }
}

TShiftState ShiftOf(const QMouseEvent* e) {
  TShiftState s = 0;
  if (e->modifiers() & Qt::ShiftModifier) s |= ssShift;
  if (e->modifiers() & Qt::ControlModifier) s |= ssCtrl;
  if (e->modifiers() & Qt::AltModifier) s |= ssAlt;
  return s;
}

// Draws a part of a picture at a place. A picture of a byte a pixel is turned into 32-bit pixels here, and only
// where the paint reaches: Qt's own drawing would turn the whole picture over for every card it draws.
void DrawPicture(QPainter& p, QPoint at, const QImage& picture, const QRect& part) {
  if (picture.format() != QImage::Format_Indexed8) {
    p.drawImage(at, picture, part);
    return;
  }
  QRect target(at, part.size());
  const QRect clip = p.clipBoundingRect().toAlignedRect();
  if (p.hasClipping()) target &= clip;
  target &= QRect(at - part.topLeft(), picture.size());
  if (target.isEmpty()) return;
  static QImage scratch;
  if (scratch.width() < target.width() || scratch.height() < target.height())
    scratch = QImage(std::max(scratch.width(), target.width()), std::max(scratch.height(), target.height()),
                     QImage::Format_RGB32);
  const QList<QRgb> colours = picture.colorTable();
  std::array<QRgb, 256> table{};
  std::copy_n(colours.constData(), std::min<qsizetype>(colours.size(), 256), table.begin());
  const QPoint from = target.topLeft() - at + part.topLeft();
  const qsizetype inStride = picture.bytesPerLine();
  const qsizetype outStride = scratch.bytesPerLine();
  const uchar* in = picture.constBits() + from.y() * inStride + from.x();
  uchar* out = scratch.bits();
  for (int y = 0; y < target.height(); ++y, in += inStride, out += outStride) {
    auto* row = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < target.width(); ++x) row[x] = table[in[x]];
  }
  p.drawImage(target.topLeft(), scratch, QRect(QPoint(0, 0), target.size()));
}

void PaintControls(QPainter& p, const TContainer& container, int ox, int oy, const QRegion* area = nullptr);

void PaintLabel(QPainter& p, const TLabel& l, const QRect& r) {
  if (!l.Transparent) p.fillRect(r, Rgb(l.Color));
  if (l.Caption.empty()) return;
  p.setFont(QtFont(l.Font));
  p.setPen(Rgb(l.Font.Color));
  QString text = QString::fromStdString(l.Caption);
  text.replace("&&", QString(QChar(0xE000)));
  text.remove('&');
  text.replace(QChar(0xE000), "&");
  int flags = int(QtAlign(l.Alignment)) | Qt::AlignTop;
  if (l.WordWrap) flags |= Qt::TextWordWrap;
  p.drawText(r, flags, text);
}

void PaintPanel(QPainter& p, const TPanel& panel, const QRect& r) {
  p.fillRect(r, Rgb(panel.Color));
  // Raised three-dimensional look: light top-left, dark bottom-right.
  p.setPen(Qt::white);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  PaintControls(p, panel, r.left(), r.top());
}

void PaintMemo(QPainter& p, const TMemo& m, const QRect& r) {
  p.fillRect(r, Rgb(m.Color));
  p.setFont(QtFont(m.Font));
  p.setPen(Rgb(m.Font.Color));
  const int lh = QFontMetrics(p.font()).lineSpacing();
  int y = r.top();
  for (const std::string& line : m.Lines) {
    p.drawText(QRect(r.left(), y, r.width(), lh), int(QtAlign(m.Alignment)), QString::fromStdString(line));
    y += lh;
  }
}

void PaintButton(QPainter& p, const TButton& b, const QRect& r) {
  QStyleOptionButton opt;
  opt.rect = r;
  opt.state = QStyle::State_Raised | (b.Enabled ? QStyle::State_Enabled : QStyle::State_None);
  opt.text = QString::fromStdString(b.Caption);
  if (b.OkGlyph) {
    opt.icon = QApplication::style()->standardIcon(QStyle::SP_DialogOkButton);
    opt.iconSize = QSize(16, 16);
  }
  if (b.Default) opt.features |= QStyleOptionButton::DefaultButton;
  QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, &p);
}

// Draws a control other than a picture at its place.
void PaintControl(QPainter& p, const TControl* c, const QRect& r) {
  if (auto* label = dynamic_cast<const TLabel*>(c)) {
    PaintLabel(p, *label, r);
  } else if (auto* panel = dynamic_cast<const TPanel*>(c)) {
    PaintPanel(p, *panel, r);
  } else if (auto* memo = dynamic_cast<const TMemo*>(c)) {
    PaintMemo(p, *memo, r);
  } else if (auto* button = dynamic_cast<const TButton*>(c)) {
    PaintButton(p, *button, r);
  }
}

void PaintControls(QPainter& p, const TContainer& container, int ox, int oy, const QRegion* area) {
  const QRect clip = p.clipBoundingRect().toAlignedRect();
  for (const TControl* c : container.ZOrder()) {
    if (!c->Visible) continue;
    const QRect r(ox + c->Left, oy + c->Top, c->Width, c->Height);
    if (area ? !area->intersects(r) : !clip.isEmpty() && !clip.intersects(r)) continue;
    if (auto* img = dynamic_cast<const TImage*>(c))
      DrawPicture(p, r.topLeft(), PictureCache::Pixels(img->Picture), QRect(0, 0, c->Width, c->Height));
    else
      PaintControl(p, c, r);
  }
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void PaintForm(QPainter& p, const TForm& form) { PaintControls(p, form, 0, 0); }

void PaintArea(QPainter& p, const TForm& form, const QRegion& area) {
  p.setClipRegion(area);
  for (const QRect& r : area) p.fillRect(r, Rgb(form.Color));
  PaintControls(p, form, 0, 0, &area);
}

void PaintAreaScaled(QPainter& p, const TForm& form, const QRegion& area, const ViewScale& scale,
                     std::vector<TPicture>* missing) {
  p.setClipRegion(area);
  for (const QRect& r : area) p.fillRect(r, Rgb(form.Color));
  // The model rectangle the area reaches into, a pixel larger for the rounding.
  const QRectF b = area.boundingRect();
  const QRect modelArea(int(std::floor((b.left() - scale.Offset.x()) / scale.Scale)) - 1,
                        int(std::floor((b.top() - scale.Offset.y()) / scale.Scale)) - 1,
                        int(std::ceil(b.width() / scale.Scale)) + 3, int(std::ceil(b.height() / scale.Scale)) + 3);
  // Pictures go at whole device pixels, so their edges stay sharp; the rest is drawn through the transformation.
  const double d = scale.Device();
  const QPointF o = scale.Offset * scale.DevicePixelRatio;
  p.save();
  p.scale(1.0 / scale.DevicePixelRatio, 1.0 / scale.DevicePixelRatio);
  for (const TControl* c : form.ZOrder()) {
    if (!c->Visible) continue;
    const QRect r(c->Left, c->Top, c->Width, c->Height);
    if (!modelArea.intersects(r)) continue;
    if (auto* img = dynamic_cast<const TImage*>(c)) {
      const QRect device(Round(c->Left * d + o.x()), Round(c->Top * d + o.y()), Round(c->Width * d),
                         Round(c->Height * d));
      if (const QImage* sized = PictureCache::Sized(img->Picture, d)) {
        DrawPicture(p, device.topLeft(), *sized, QRect(QPoint(0, 0), device.size()));
      } else {
        const QImage natural = PictureCache::Pixels(img->Picture);
        p.drawImage(device, natural, QRect(0, 0, c->Width, c->Height));
        if (missing) missing->push_back(img->Picture);
      }
      continue;
    }
    p.save();
    p.translate(o);
    p.scale(d, d);
    PaintControl(p, c, r);
    p.restore();
  }
  p.restore();
}

QFont QtFont(const TFont& f) {
  // "MS Sans Serif" is not there on this platform; a metric-compatible sans serif stands in, in pixels.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(f.Height);
  font.setBold(f.Bold);
  return font;
}

void InstallLabelMetrics() {
  TLabel::Measure = [](TLabel& l) {
    QString text = QString::fromStdString(l.Caption);
    text.remove('&');
    const QFontMetrics fm(QtFont(l.Font));
    if (!l.WordWrap) l.Width = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    l.Height = fm.height();
  };
}

FormView::FormView(TForm& form, QWidget* parent) : QAbstractScrollArea(parent), form_(form) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, Rgb(form.Color));
  viewport()->setPalette(pal);
  // The paint fills every pixel it is asked for with the table colour itself; a background fill by Qt first would
  // write each pixel twice, which shows on a large window.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  pendingTimer_.setSingleShot(true);
  QObject::connect(&pendingTimer_, &QTimer::timeout, [this] { MakePendingPictures(); });
}

QPoint FormView::ToModel(const QPointF& w) const {
  if (scale_.Scale == 1.0 && scale_.Offset.isNull()) return w.toPoint();
  // The model pixel under the middle of the pointer's pixel.
  return QPoint(int(std::floor((w.x() + 0.5 - scale_.Offset.x()) / scale_.Scale)),
                int(std::floor((w.y() + 0.5 - scale_.Offset.y()) / scale_.Scale)));
}

QRegion FormView::ToWidget(const QRegion& model) const {
  if (scale_.Scale == 1.0 && scale_.Offset.isNull()) return model;
  QRegion out;
  for (const QRect& r : model) {
    const int left = int(std::floor(r.left() * scale_.Scale + scale_.Offset.x())) - 1;
    const int top = int(std::floor(r.top() * scale_.Scale + scale_.Offset.y())) - 1;
    const int right = int(std::ceil((r.right() + 1) * scale_.Scale + scale_.Offset.x())) + 1;
    const int bottom = int(std::ceil((r.bottom() + 1) * scale_.Scale + scale_.Offset.y())) + 1;
    out += QRect(left, top, right - left, bottom - top);
  }
  return out;
}

void FormView::SetFitToWindow(bool on) {
  if (on == fit_) return;
  fit_ = on;
  if (on) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    form_.ScrollTo(0, 0);
  }
  Refresh();
}

void FormView::UpdateScale() {
  ViewScale next;
  next.DevicePixelRatio = viewport()->devicePixelRatioF();
  if (fit_) {
    const QSize area = TableArea ? TableArea() : QSize(form_.ClientWidth, form_.ClientHeight);
    const QSize room = viewport()->size();
    if (!area.isEmpty() && !room.isEmpty()) {
      next.Scale = std::min(double(room.width()) / area.width(), double(room.height()) / area.height());
      next.Offset = QPointF(std::floor((room.width() - area.width() * next.Scale) / 2),
                            std::floor((room.height() - area.height() * next.Scale) / 2));
    }
  }
  scale_ = next;
}

int FormView::SettleLeft() const {
  if (!scaleChanged_.isValid()) return 0;
  return static_cast<int>(std::max<qint64>(0, kSettleMs - scaleChanged_.elapsed()));
}

void FormView::MakePendingPictures() {
  // A slice at a time, so that input and resizes go on while a new size of the card set is drawn.
  QElapsedTimer slice;
  slice.start();
  const double d = scale_.Device();
  while (!pending_.empty() && slice.elapsed() < 8) {
    PictureCache::MakeSized(pending_.back(), d);
    pending_.pop_back();
  }
  // The pictures at the old size, and the drawing of the new ones, leave free pages between what is held; they go
  // back to the system now rather than add up over the slices.
  ::malloc_trim(0);
  if (!pending_.empty())
    pendingTimer_.start(0);
  else
    viewport()->update();
}

template <class F>
void FormView::Dispatch(F&& f) {
  if (dispatching_) {
    try {
      f();
    } catch (const EFOpenError& e) {
      if (ReportError) ReportError(e.what());
    }
    if (AfterEvent) AfterEvent();
    viewport()->update();
    return;
  }
  dispatching_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{dispatching_};
  repaint_.Take();
  const QRect cursorBefore = CursorRect();
  try {
    f();
    FollowDragGrab();
  } catch (const EFOpenError& e) {
    form_.CancelDrag();
    FollowDragGrab();
    if (ReportError) ReportError(e.what());
  }
  if (AfterEvent) AfterEvent();
  UpdateScrollRanges();
  std::optional<QRegion> dirty = repaint_.Changed();
  const QRect cursorAfter = CursorRect();
  if (cursorAfter != cursorBefore) {
    if (!cursorAfter.isEmpty()) ScrollIntoView(cursorAfter);
    if (dirty) *dirty += QRegion(cursorBefore) + QRegion(CursorRect());
  } else if (dirty && !cursorAfter.isEmpty() && dirty->intersects(cursorAfter)) {
    *dirty += cursorAfter;  // the cards below it were drawn again: so is the ring over them
  }
  if (!dirty)
    viewport()->update();
  else if (!dirty->isEmpty())
    viewport()->update(ToWidget(*dirty));
  NotifyAccessibility(*this);
}

void FormView::Run(const std::function<void()>& change) { Dispatch(change); }

QRect FormView::CursorRect() const {
  if (!form_.CursorFrame) return {};
  const TFrame f = form_.CursorFrame();
  return f.Empty() ? QRect() : QRect(f.Left, f.Top, f.Width, f.Height);
}

void FormView::PaintCursor(QPainter& p) const {
  const QRect r = CursorRect();
  if (r.isEmpty()) return;
  p.save();
  if (!scale_.Plain()) {
    p.translate(scale_.Offset);
    p.scale(scale_.Scale, scale_.Scale);
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  // Three pixels of black outside a line of white that lies along the card's edge.
  p.fillRect(QRect(r.left(), r.top(), r.width(), 3), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.left(), r.top(), 3, r.height()), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), QColor::fromRgb(CursorOuter));
  const QRect inner = r.adjusted(3, 3, -3, -3);
  p.setPen(QPen(QColor::fromRgb(CursorInner), 0));
  p.drawRect(inner.adjusted(0, 0, -1, -1));
  p.restore();
}

void FormView::ScrollIntoView(const QRect& model) {
  if (fit_) return;
  // The model's rectangle is in client pixels of the scrolled form: what lies left of 0 or past the viewport
  // needs the scroll bars moved by as much.
  const QSize room = viewport()->size();
  auto shift = [](int low, int high, int size) {
    if (low < 0) return low;
    if (high > size) return std::min(low, high - size);
    return 0;
  };
  const int dx = shift(model.left(), model.right() + 1, room.width());
  const int dy = shift(model.top(), model.bottom() + 1, room.height());
  if (dx != 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  if (dy != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void FormView::FollowDragGrab() {
  QWidget* vp = viewport();
  const bool dragging = form_.DragPending() || form_.Dragging();
  if (dragging && QWidget::mouseGrabber() != vp && vp->isVisible())
    vp->grabMouse();
  else if (!dragging && QWidget::mouseGrabber() == vp)
    vp->releaseMouse();
}

void FormView::Refresh() {
  UpdateScale();
  UpdateScrollRanges();
  viewport()->update();
  NotifyAccessibility(*this);
}

bool FormView::PressDefaultButton() {
  bool pressed = false;
  Dispatch([&] { pressed = form_.KeyEnter(); });
  return pressed;
}

void FormView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  if (viewport()->devicePixelRatioF() != scale_.DevicePixelRatio) UpdateScale();
  if (scale_.Plain()) {
    PaintArea(p, form_, e->region());
    PaintCursor(p);
    return;
  }
  std::vector<TPicture> missing;
  PaintAreaScaled(p, form_, e->region(), scale_, &missing);
  PaintCursor(p);
  if (missing.empty()) return;
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  pending_ = std::move(missing);
  if (!pendingTimer_.isActive()) pendingTimer_.start(SettleLeft());
}

void FormView::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = ToModel(e->position());
  Dispatch([&] { form_.MouseDown(pt.x(), pt.y(), ButtonOf(e), ShiftOf(e), false); });
}

void FormView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = ToModel(e->position());
  Dispatch([&] { form_.MouseDown(pt.x(), pt.y(), ButtonOf(e), ShiftOf(e), true); });
}

void FormView::mouseMoveEvent(QMouseEvent* e) {
  if (!form_.DragPending() && !form_.Dragging()) return;
  const QPoint pt = ToModel(e->position());
  Dispatch([&] { form_.MouseMove(pt.x(), pt.y()); });
}

void FormView::mouseReleaseEvent(QMouseEvent* e) {
  // The release ends a drag: let go of the mouse first, since a drop may open a window (a won game's statistics).
  if (e->button() == Qt::LeftButton && QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  const QPoint pt = ToModel(e->position());
  Dispatch([&] { form_.MouseUp(pt.x(), pt.y(), ButtonOf(e)); });
}

void FormView::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const TShiftState shift = (mods & Qt::ShiftModifier) ? ssShift : 0;
  if (e->key() == Qt::Key_Escape) {
    Dispatch([&] {
      form_.KeyEscape();
      form_.KeyDown(TKey::Escape, shift);
    });
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // A panel's default button goes first (the Info panel's OK); otherwise Enter plays at the cursor.
    if (!PressDefaultButton()) Dispatch([&] { form_.KeyDown(TKey::Enter, shift); });
    return;
  }
  std::optional<TKey> key;
  switch (e->key()) {
    case Qt::Key_Left: key = TKey::Left; break;
    case Qt::Key_Right: key = TKey::Right; break;
    case Qt::Key_Up: key = TKey::Up; break;
    case Qt::Key_Down: key = TKey::Down; break;
    case Qt::Key_Space: key = TKey::Space; break;
    default:
      if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        key = static_cast<TKey>(static_cast<int>(TKey::D0) + (e->key() - Qt::Key_0));
  }
  // Keys with Ctrl or Alt belong to the menu.
  if (key && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
    bool used = false;
    Dispatch([&] { used = form_.KeyDown(*key, shift); });
    if (used) return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void FormView::focusOutEvent(QFocusEvent* e) {
  // Losing the mouse capture cancels a drag.
  if (form_.DragPending() || form_.Dragging()) Dispatch([&] { form_.CancelDrag(); });
  QAbstractScrollArea::focusOutEvent(e);
}

void FormView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  const double before = scale_.Device();
  UpdateScale();
  UpdateScrollRanges();
  if (fit_) viewport()->update();
  // A new size of the set is drawn once the window has kept its scale for a moment: not for every step of a resize,
  // nor, usually, for the size a window has just before the window manager maximizes it.
  if (scale_.Device() != before) {
    scaleChanged_.start();
    if (pendingTimer_.isActive()) pendingTimer_.start(kSettleMs);
  }
}

void FormView::UpdateScrollRanges() {
  // The scroll range covers every visible control, as an auto-scrolled form does; a table fitted to the window
  // has nothing to scroll.
  int right = 0, bottom = 0;
  for (const TControl* c : form_.ZOrder()) {
    if (!c->Visible) continue;
    right = std::max(right, c->Left + c->Width + form_.HorzScrollBar.Position);
    bottom = std::max(bottom, c->Top + c->Height + form_.VertScrollBar.Position);
  }
  const int hr = fit_ ? 0 : std::max(0, right - viewport()->width());
  const int vr = fit_ ? 0 : std::max(0, bottom - viewport()->height());
  form_.HorzScrollBar.Range = hr;
  form_.VertScrollBar.Range = vr;
  horizontalScrollBar()->setRange(0, hr);
  verticalScrollBar()->setRange(0, vr);
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
}

void FormView::scrollContentsBy(int, int) {
  form_.ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
}

QtTimerBackend::QtTimerBackend(TTimer& timer, Around around) {
  QObject::connect(&qt_, &QTimer::timeout, [&timer, around] {
    const std::function<void()> tick = [&timer] { timer.Tick(); };
    if (around)
      around(tick);
    else
      tick();
  });
}

}  // namespace vcl
