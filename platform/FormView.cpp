// The Qt widget that paints a form model in z-order and feeds it pointer and key input.
#include "platform/FormView.h"

#include "platform/PictureCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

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

void PaintControls(QPainter& p, const TContainer& container, int ox, int oy, const QRegion* area) {
  const QRect clip = p.clipBoundingRect().toAlignedRect();
  for (const TControl* c : container.ZOrder()) {
    if (!c->Visible) continue;
    const QRect r(ox + c->Left, oy + c->Top, c->Width, c->Height);
    if (area ? !area->intersects(r) : !clip.isEmpty() && !clip.intersects(r)) continue;
    if (auto* img = dynamic_cast<const TImage*>(c)) {
      p.drawImage(r.topLeft(), PictureCache::Pixels(img->Picture), QRect(0, 0, c->Width, c->Height));
    } else if (auto* label = dynamic_cast<const TLabel*>(c)) {
      PaintLabel(p, *label, r);
    } else if (auto* panel = dynamic_cast<const TPanel*>(c)) {
      PaintPanel(p, *panel, r);
    } else if (auto* memo = dynamic_cast<const TMemo*>(c)) {
      PaintMemo(p, *memo, r);
    } else if (auto* button = dynamic_cast<const TButton*>(c)) {
      PaintButton(p, *button, r);
    }
  }
}

}  // namespace

void PaintForm(QPainter& p, const TForm& form) { PaintControls(p, form, 0, 0); }

void PaintArea(QPainter& p, const TForm& form, const QRegion& area) {
  p.setClipRegion(area);
  for (const QRect& r : area) p.fillRect(r, Rgb(form.Color));
  PaintControls(p, form, 0, 0, &area);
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
  viewport()->setAutoFillBackground(true);
}

template <class F>
void FormView::Dispatch(F&& f) {
  repaint_.Take();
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
  const std::optional<QRegion> dirty = repaint_.Changed();
  if (!dirty)
    viewport()->update();
  else if (!dirty->isEmpty())
    viewport()->update(*dirty);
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
  UpdateScrollRanges();
  viewport()->update();
}

bool FormView::PressDefaultButton() {
  bool pressed = false;
  Dispatch([&] { pressed = form_.KeyEnter(); });
  return pressed;
}

void FormView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  PaintArea(p, form_, e->region());
}

void FormView::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  Dispatch([&] { form_.MouseDown(pt.x(), pt.y(), ButtonOf(e), ShiftOf(e), false); });
}

void FormView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  Dispatch([&] { form_.MouseDown(pt.x(), pt.y(), ButtonOf(e), ShiftOf(e), true); });
}

void FormView::mouseMoveEvent(QMouseEvent* e) {
  if (!form_.DragPending() && !form_.Dragging()) return;
  const QPoint pt = e->position().toPoint();
  Dispatch([&] { form_.MouseMove(pt.x(), pt.y()); });
}

void FormView::mouseReleaseEvent(QMouseEvent* e) {
  // The release ends a drag: let go of the mouse first, since a drop may open a window (a won game's statistics).
  if (e->button() == Qt::LeftButton && QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  const QPoint pt = e->position().toPoint();
  Dispatch([&] { form_.MouseUp(pt.x(), pt.y(), ButtonOf(e)); });
}

void FormView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    Dispatch([&] { form_.KeyEscape(); });
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    PressDefaultButton();
    return;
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
  UpdateScrollRanges();
}

void FormView::UpdateScrollRanges() {
  // The scroll range covers every visible control, as an auto-scrolled form does.
  int right = 0, bottom = 0;
  for (const TControl* c : form_.ZOrder()) {
    if (!c->Visible) continue;
    right = std::max(right, c->Left + c->Width + form_.HorzScrollBar.Position);
    bottom = std::max(bottom, c->Top + c->Height + form_.VertScrollBar.Position);
  }
  const int hr = std::max(0, right - viewport()->width());
  const int vr = std::max(0, bottom - viewport()->height());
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

QtTimerBackend::QtTimerBackend(TTimer& timer, std::function<void()> afterTick) {
  QObject::connect(&qt_, &QTimer::timeout, [&timer, afterTick] {
    timer.Tick();
    if (afterTick) afterTick();
  });
}

}  // namespace vcl
