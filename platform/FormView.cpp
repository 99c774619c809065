// The Qt widget that paints a form model in z-order and feeds it pointer and key input.
#include "platform/FormView.h"

#include "platform/AccessibleForm.h"
#include "platform/PictureCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <malloc.h>
#include <set>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) || defined(__i386__)
// A picture of at most 16 colours (every card but the court cards, every mask) sixteen pixels at a time: each byte
// of the colours (blue, green, red, alpha) is looked up for all sixteen in one shuffle, and the four are interleaved.
__attribute__((target("ssse3"))) void FewColoursToRgb32(const uchar* in, qsizetype inStride, uchar* out,
                                                        qsizetype outStride, int width, int height,
                                                        const std::array<QRgb, 256>& table) {
  alignas(16) std::array<std::array<uchar, 16>, 4> planes{};
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 4; ++k) planes[k][i] = static_cast<uchar>(table[i] >> (8 * k));
  const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0].data()));
  const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1].data()));
  const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2].data()));
  const __m128i alpha = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3].data()));
  for (int y = 0; y < height; ++y, in += inStride, out += outStride) {
    auto* row = reinterpret_cast<QRgb*>(out);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
      const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      const __m128i b = _mm_shuffle_epi8(blue, index), g = _mm_shuffle_epi8(green, index);
      const __m128i r = _mm_shuffle_epi8(red, index), a = _mm_shuffle_epi8(alpha, index);
      const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
      const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
      auto* to = reinterpret_cast<__m128i*>(row + x);
      _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, raLow));
      _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, raLow));
      _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
      _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    for (; x < width; ++x) row[x] = table[in[x]];
  }
}

bool CanShuffle() {
  static const bool can = __builtin_cpu_supports("ssse3");
  return can;
}
#endif

// Converts a part of a picture of a byte a pixel into 32-bit pixels at `out`.
void ToRgb32(const QImage& picture, const QRect& part, uchar* out, qsizetype outStride) {
  const QList<QRgb> colours = picture.colorTable();
  std::array<QRgb, 256> table{};
  std::copy_n(colours.constData(), std::min<qsizetype>(colours.size(), 256), table.begin());
  const qsizetype inStride = picture.bytesPerLine();
  const uchar* in = picture.constBits() + part.y() * inStride + part.x();
#if defined(__x86_64__) || defined(__i386__)
  if (colours.size() <= 16 && CanShuffle()) {
    FewColoursToRgb32(in, inStride, out, outStride, part.width(), part.height(), table);
    return;
  }
#endif
  for (int y = 0; y < part.height(); ++y, in += inStride, out += outStride) {
    auto* row = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < part.width(); ++x) row[x] = table[in[x]];
  }
}

// A part of a picture of a byte a pixel in 32-bit pixels, in a buffer that the next call reuses: Qt's own drawing
// would turn the whole picture over for every card it draws.
const QImage& Rgb32(const QImage& picture, const QRect& part) {
  static QImage scratch;
  if (scratch.width() < part.width() || scratch.height() < part.height())
    scratch = QImage(std::max(scratch.width(), part.width()), std::max(scratch.height(), part.height()),
                     QImage::Format_RGB32);
  ToRgb32(picture, part, scratch.bits(), scratch.bytesPerLine());
  return scratch;
}

// The image a paint goes to, where it takes the pixels of a picture unchanged: a raster paint on an image of 32-bit
// pixels, moved by whole pixels only, plain source-over at full opacity (the window's paint and the benchmarks').
// There a picture of a byte a pixel is converted straight into the image, within the paint's clip, instead of into a
// buffer that Qt then copies.
class PaintTarget {
 public:
  explicit PaintTarget(QPainter& p) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) || !image->isDetached()) return;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) return;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return;
    offset_ = QPoint(int(t.dx()), int(t.dy()));
    QRegion clip(image->rect());
    if (p.hasClipping()) clip &= p.clipRegion().translated(offset_);
    if (const QRegion system = engine->systemClip(); !system.isEmpty()) clip &= system;
    clip_.assign(clip.begin(), clip.end());
    image_ = image;
  }
  // Draws a part of a picture of a byte a pixel at a place; false when the paint does not go straight to an image.
  bool Draw(QPoint at, const QImage& picture, const QRect& part) const {
    if (!image_) return false;
    const QRect target = (QRect(at, part.size()) & QRect(at - part.topLeft(), picture.size())).translated(offset_);
    if (target.isEmpty()) return true;
    uchar* bits = image_->bits();
    const qsizetype stride = image_->bytesPerLine();
    for (const QRect& c : clip_) {
      const QRect r = target & c;
      if (r.isEmpty()) continue;
      ToRgb32(picture, QRect(r.topLeft() - offset_ - at + part.topLeft(), r.size()),
              bits + r.y() * stride + r.x() * qsizetype(sizeof(QRgb)), stride);
    }
    return true;
  }

 private:
  QImage* image_ = nullptr;
  QPoint offset_;
  std::vector<QRect> clip_;  // in the image's pixels
};

// Draws a part of a picture at a place; a picture of a byte a pixel is turned into 32-bit pixels only where the
// paint reaches.
void DrawPicture(QPainter& p, const PaintTarget& direct, QPoint at, const QImage& picture, const QRect& part) {
  if (picture.format() != QImage::Format_Indexed8) {
    p.drawImage(at, picture, part);
    return;
  }
  if (direct.Draw(at, picture, part)) return;
  QRect target(at, part.size());
  const QRect clip = p.clipBoundingRect().toAlignedRect();
  if (p.hasClipping()) target &= clip;
  target &= QRect(at - part.topLeft(), picture.size());
  if (target.isEmpty()) return;
  const QImage& rgb = Rgb32(picture, QRect(target.topLeft() - at + part.topLeft(), target.size()));
  p.drawImage(target.topLeft(), rgb, QRect(QPoint(0, 0), target.size()));
}

// A picture of a paint: where it goes, the part of that which it covers with opaque pixels (every picture the cache
// holds is opaque; empty where it draws nothing, or when it is not drawn pixel for pixel), and the part of it that
// the pictures painted after it leave to be seen.
struct Placed {
  QRect rect;
  QRect covers;
  QRect shown;
};

// Cuts the shown part of each picture down to a rectangle that still holds every pixel the later pictures leave to be
// seen: a later picture as wide as what is left hides the rows it covers at its top or bottom, one as high the
// columns at its left or right. A column of cards then converts only the strip that shows of each covered card.
void CutHiddenParts(std::vector<Placed>& pictures) {
  for (std::size_t i = pictures.size(); i-- > 0;) {
    QRect& a = pictures[i].shown;
    for (bool cut = true; cut && !a.isEmpty();) {
      cut = false;
      for (std::size_t j = i + 1; j < pictures.size() && !a.isEmpty(); ++j) {
        const QRect& b = pictures[j].covers;
        if (!b.intersects(a)) continue;
        const QRect before = a;
        if (b.left() <= a.left() && b.right() >= a.right()) {
          if (b.top() <= a.top())
            a.setTop(b.bottom() + 1);
          else if (b.bottom() >= a.bottom())
            a.setBottom(b.top() - 1);
        } else if (b.top() <= a.top() && b.bottom() >= a.bottom()) {
          if (b.left() <= a.left())
            a.setLeft(b.right() + 1);
          else if (b.right() >= a.right())
            a.setRight(b.left() - 1);
        }
        cut = cut || a != before;
      }
    }
  }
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
  std::vector<const TControl*> controls;
  std::vector<QImage> pixels;
  std::vector<Placed> pictures;
  for (const TControl* c : container.ZOrder()) {
    if (!c->Visible) continue;
    const QRect r(ox + c->Left, oy + c->Top, c->Width, c->Height);
    if (area ? !area->intersects(r) : !clip.isEmpty() && !clip.intersects(r)) continue;
    controls.push_back(c);
    if (auto* img = dynamic_cast<const TImage*>(c)) {
      const QImage& picture = pixels.emplace_back(PictureCache::Pixels(img->Picture));
      pictures.push_back({r, picture.isNull() ? QRect() : r & QRect(r.topLeft(), picture.size()), r});
    }
  }
  CutHiddenParts(pictures);
  const PaintTarget direct(p);
  std::size_t next = 0;
  for (const TControl* c : controls) {
    if (!dynamic_cast<const TImage*>(c)) {
      PaintControl(p, c, QRect(ox + c->Left, oy + c->Top, c->Width, c->Height));
      continue;
    }
    const Placed& placed = pictures[next];
    const QImage& picture = pixels[next++];
    if (placed.shown.isEmpty()) continue;
    DrawPicture(p, direct, placed.shown.topLeft(), picture,
                QRect(placed.shown.topLeft() - placed.rect.topLeft(), placed.shown.size()));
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
  std::vector<const TControl*> controls;
  std::vector<const QImage*> sized;
  std::vector<Placed> pictures;
  for (const TControl* c : form.ZOrder()) {
    if (!c->Visible) continue;
    if (!modelArea.intersects(QRect(c->Left, c->Top, c->Width, c->Height))) continue;
    controls.push_back(c);
    if (auto* img = dynamic_cast<const TImage*>(c)) {
      const QRect device(Round(c->Left * d + o.x()), Round(c->Top * d + o.y()), Round(c->Width * d),
                         Round(c->Height * d));
      // Only a picture made at this size is drawn pixel for pixel; one scaled from its bitmap for now hides nothing.
      const QImage* made = sized.emplace_back(PictureCache::Sized(img->Picture, d));
      pictures.push_back(
          {device, made && !made->isNull() ? device & QRect(device.topLeft(), made->size()) : QRect(), device});
    }
  }
  CutHiddenParts(pictures);
  const PaintTarget direct(p);
  std::size_t next = 0;
  for (const TControl* c : controls) {
    auto* img = dynamic_cast<const TImage*>(c);
    if (!img) {
      p.save();
      p.translate(o);
      p.scale(d, d);
      PaintControl(p, c, QRect(c->Left, c->Top, c->Width, c->Height));
      p.restore();
      continue;
    }
    const Placed& placed = pictures[next];
    const QImage* made = sized[next++];
    if (made) {
      if (!placed.shown.isEmpty())
        DrawPicture(p, direct, placed.shown.topLeft(), *made,
                    QRect(placed.shown.topLeft() - placed.rect.topLeft(), placed.shown.size()));
      continue;
    }
    if (missing) missing->push_back(img->Picture);
    if (placed.shown.isEmpty()) continue;
    const QImage natural = PictureCache::Pixels(img->Picture);
    const QRect part(0, 0, c->Width, c->Height);
    if (natural.format() == QImage::Format_Indexed8 && natural.rect().contains(part))
      p.drawImage(placed.rect, Rgb32(natural, part), part);
    else
      p.drawImage(placed.rect, natural, part);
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
  form_.TellNow = [this] {
    NoteChange();
    NotifyAccessibility(*this);
  };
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
  // Sixty frames a second while cards glide.
  glideTimer_.setInterval(16);
  glideTimer_.setTimerType(Qt::PreciseTimer);
  connect(&glideTimer_, &QTimer::timeout, this, [this] { GlideFrame(); });
  GlideClock = [] {
    static const QElapsedTimer started = [] {
      QElapsedTimer t;
      t.start();
      return t;
    }();
    return started.elapsed();
  };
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

void FormView::MakePendingPictures() {
  // A slice at a time, so that input and resizes go on while a new size of the card set is drawn.
  QElapsedTimer slice;
  slice.start();
  const double d = scale_.Device();
  while (!pending_.empty() && slice.elapsed() < 8) {
    PictureCache::MakeSized(pending_.back(), d);
    pending_.pop_back();
  }
  if (!pending_.empty()) {
    pendingTimer_.start(0);
    return;
  }
  // The pictures at the old size, and the drawing of the new ones, leave free pages between what is held; they go
  // back to the system once the set is drawn. Between the slices they are what the next pictures are drawn in.
  ::malloc_trim(0);
  viewport()->update();
}

template <class F>
void FormView::Dispatch(F&& f) {
  // A change that comes while another one is being made (a timer while a box of that change is open) leaves the
  // other's record of the looks alone: it is drawn whole, and the other one is drawn as it ends.
  const bool nested = dispatching_;
  struct Depth {
    bool& flag;
    bool before;
    ~Depth() { flag = before; }
  } depth{dispatching_, dispatching_};
  dispatching_ = true;
  if (!nested) {
    // Whatever comes during a glide puts the cards at their places first.
    FinishGlides();
    repaint_.Take();
  }
  if (form_.BeforeChange) form_.BeforeChange();
  const QRect cursorBefore = CursorRect();
  try {
    f();
    FollowDragGrab();
  } catch (const EFOpenError& e) {
    form_.CancelDrag();
    FollowDragGrab();
    if (ReportError) ReportError(e.what());
  }
  NoteChange();
  StartGlides();
  if (AfterEvent) AfterEvent();
  if (nested) {
    viewport()->update();
    return;
  }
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

FormView::~FormView() {
  form_.TellNow = nullptr;
  form_.Glides.clear();
}

QRect FormView::GlideRect(const TGlide& g, const TPoint& at) const {
  return g.Control ? QRect(at.X, at.Y, g.Control->Width, g.Control->Height) : QRect();
}

void FormView::StartGlides() {
  if (form_.Glides.empty() || glideTimer_.isActive()) return;
  glideStart_ = GlideClock();
  glideDrawn_.clear();
  QRegion dirty;
  for (const TGlide& g : form_.Glides) {
    glideDrawn_.push_back(g.At(0));
    dirty += GlideRect(g, glideDrawn_.back());
  }
  viewport()->update(ToWidget(dirty));
  glideTimer_.start();
}

QRegion FormView::GlideFrame() {
  if (form_.Glides.empty()) return {};
  const int64_t ms = GlideClock() - glideStart_;
  QRegion dirty;
  bool done = true;
  for (size_t i = 0; i < form_.Glides.size(); ++i) {
    const TGlide& g = form_.Glides[i];
    const TPoint at = g.At(ms);
    if (at != glideDrawn_[i]) dirty += QRegion(GlideRect(g, glideDrawn_[i])) + GlideRect(g, at);
    glideDrawn_[i] = at;
    done = done && ms >= g.EndMs();
  }
  if (done) {
    FinishGlides();
    return {};
  }
  const QRegion area = ToWidget(dirty);
  if (!area.isEmpty()) viewport()->update(area);
  return area;
}

void FormView::FinishGlides() {
  glideTimer_.stop();
  if (form_.Glides.empty()) return;
  QRegion dirty;
  for (size_t i = 0; i < form_.Glides.size(); ++i) {
    const TGlide& g = form_.Glides[i];
    if (i < glideDrawn_.size()) dirty += GlideRect(g, glideDrawn_[i]);
    if (g.Control && g.Control->Visible) dirty += GlideRect(g, {g.Control->Left, g.Control->Top});
  }
  form_.Glides.clear();
  glideDrawn_.clear();
  viewport()->update(ToWidget(dirty));
}

TPoint FormView::DrawnAt(const TControl& control) const {
  for (size_t i = 0; i < form_.Glides.size() && i < glideDrawn_.size(); ++i)
    if (form_.Glides[i].Control == &control) return glideDrawn_[i];
  return {control.Left, control.Top};
}

void FormView::Run(const std::function<void()>& change) { Dispatch(change); }

void FormView::NoteChange() {
  if (!form_.Changed) return;
  const std::string said = form_.Changed();
  if (said.empty()) return;
  if (!announcement_.empty()) announcement_ += ' ';
  announcement_ += said;
}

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
  // Three pixels of black outside two of white that lie along the card's edge: the black stands out against the
  // table and a plain card, the white against a marked (black) one.
  p.fillRect(QRect(r.left(), r.top(), r.width(), 3), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.left(), r.top(), 3, r.height()), QColor::fromRgb(CursorOuter));
  p.fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), QColor::fromRgb(CursorOuter));
  const QRect inner = r.adjusted(3, 3, -3, -3);
  p.setPen(QPen(QColor::fromRgb(CursorInner), 0));
  p.drawRect(inner.adjusted(0, 0, -1, -1));
  p.drawRect(inner.adjusted(1, 1, -2, -2));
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
  // A gliding control is drawn where it is on its way, and is back at its place once the paint is done.
  struct Moved {
    TControl* control;
    int32_t left, top;
    bool visible;
  };
  std::vector<Moved> moved;
  for (size_t i = 0; i < form_.Glides.size() && i < glideDrawn_.size(); ++i) {
    TControl* c = form_.Glides[i].Control;
    if (!c) continue;
    moved.push_back({c, c->Left, c->Top, c->Visible});
    c->Left = glideDrawn_[i].X;
    c->Top = glideDrawn_[i].Y;
    c->Visible = c->Visible || form_.Glides[i].Show;
  }
  struct Restore {
    std::vector<Moved>& moved;
    ~Restore() {
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        it->control->Left = it->left;
        it->control->Top = it->top;
        it->control->Visible = it->visible;
      }
    }
  } restore{moved};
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
  // The wait is counted from the end of the first paint at a new size, not from the resize: a paint that takes longer
  // than the wait (a large window on a busy machine) would otherwise start the drawing between two steps of a resize,
  // and the set would be drawn at sizes the window only passes through.
  if (scale_.Device() != pendingScale_) {
    pendingScale_ = scale_.Device();
    pendingTimer_.start(kSettleMs);
  } else if (!pendingTimer_.isActive()) {
    pendingTimer_.start(0);
  }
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

void FormView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // Back from another window or a box: the screen readers hear again where the cursor stands, after Qt has told
  // them that the view has the focus.
  QTimer::singleShot(0, this, [this] {
    ForgetToldFocus(*this);
    NotifyAccessibility(*this);
  });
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
  if (scale_.Device() != before && pendingTimer_.isActive()) pendingTimer_.start(kSettleMs);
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
  // The controls move with the scroll: the glides end first.
  FinishGlides();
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
