// The Qt widget that paints a form model and feeds it the pointer and key input.
#pragma once

#include "platform/Repaint.h"
#include "platform/Vcl.h"

#include <QAbstractScrollArea>
#include <QTimer>

class QPainter;

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

QFont QtFont(const TFont& f);
// Paints every visible control of a form in z-order (the part within the painter's clip).
void PaintForm(QPainter& p, const TForm& form);
// Repaints the areas of a form that changed: the table colour, then every control that reaches into them.
void PaintArea(QPainter& p, const TForm& form, const QRegion& area);

// Where the form lies on a widget: widget point = model point × Scale + Offset (widget pixels), on a surface of
// DevicePixelRatio device pixels per widget pixel.
struct ViewScale {
  double Scale = 1.0;
  QPointF Offset;
  double DevicePixelRatio = 1.0;
  double Device() const { return Scale * DevicePixelRatio; }  // device pixels per model pixel
  bool Plain() const { return Scale == 1.0 && Offset.isNull() && DevicePixelRatio == 1.0; }
};
// PaintArea at a scale (the area in widget pixels): the pictures at the device pixels they cover, made by the picture
// cache; the ones it has not made yet are drawn from their bitmaps for now and added to `missing`.
void PaintAreaScaled(QPainter& p, const TForm& form, const QRegion& area, const ViewScale& scale,
                     std::vector<TPicture>* missing);
// Lets auto-sized labels take the size of their caption in the font they are painted with.
void InstallLabelMetrics();

class FormView : public QAbstractScrollArea {
 public:
  explicit FormView(TForm& form, QWidget* parent = nullptr);
  ~FormView() override;

  // Runs after every event that reached the form, so the window can bring menu and caption in step.
  std::function<void()> AfterEvent;
  // Shows a failure that escaped a handler (a card picture that cannot be read).
  std::function<void(const std::string&)> ReportError;

  void Refresh();  // repaint and recompute the scale and the scroll ranges
  // Makes a change of the model that came from elsewhere (a menu choice, a timer, the solver's answer) the way an
  // event of the view's own is made: the same repaint, the ring scrolled into view, the screen readers told.
  void Run(const std::function<void()>& change);

  // Ticked, the table is drawn scaled to fill the widget with its aspect kept; TableArea gives the model's area to
  // fit, in model pixels (the form's client size when unset). Pointer input is mapped back to model pixels.
  void SetFitToWindow(bool on);
  bool FitToWindow() const { return fit_; }
  std::function<QSize()> TableArea;
  const ViewScale& Scale() const { return scale_; }
  QPoint ToModel(const QPointF& widgetPoint) const;
  QRegion ToWidget(const QRegion& modelArea) const;
  // Pictures drawn from their bitmaps for now, to be drawn again at the size they show at.
  bool PicturesPending() const { return !pending_.empty(); }
  // Enter for the form: presses the default button of a visible panel; false when none is showing.
  bool PressDefaultButton();
  TForm& Form() const { return form_; }
  // The glides of the form's controls: a frame at each tick of a 60 Hz timer, timed by this clock (milliseconds,
  // steady; tests set their own). Where a control is drawn now, gliding or not.
  std::function<int64_t()> GlideClock;
  bool Gliding() const { return !form_.Glides.empty(); }
  TPoint DrawnAt(const TControl& control) const;
  // Draws the next frame of the glides, and ends them once every control is at its place. Returns the area asked to
  // be drawn again, in widget pixels.
  QRegion GlideFrame();
  // What the changes made since the last call did, to be told to the screen readers once.
  std::string TakeAnnouncement() { return std::exchange(announcement_, {}); }
  // The keyboard cursor's frame: a black ring with a white one of two pixels inside, so that it stands out against
  // the table and against a card, plain or marked.
  static constexpr QRgb CursorOuter = 0xFF000000, CursorInner = 0xFFFFFFFF;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusOutEvent(QFocusEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  template <class F>
  void Dispatch(F&& f);
  void UpdateScrollRanges();
  void UpdateScale();
  void MakePendingPictures();
  // Where the keyboard cursor is drawn, in model pixels; empty while none is shown.
  QRect CursorRect() const;
  void PaintCursor(QPainter& p) const;
  // Scrolls so that the model rectangle lies within the viewport, as far as it fits.
  void ScrollIntoView(const QRect& model);
  // Holds the mouse while a drag runs, so that the release ends it wherever it happens.
  void FollowDragGrab();

  TForm& form_;
  RepaintTracker repaint_{form_};
  // A change is being made: one that comes meanwhile is drawn whole.
  bool dispatching_ = false;
  // Collects what the changes did until the screen readers are told.
  void NoteChange();
  // Starts drawing the glides that a change left, and puts every control at its place at once.
  void StartGlides();
  void FinishGlides();
  QRect GlideRect(const TGlide& g, const TPoint& at) const;
  QTimer glideTimer_;
  int64_t glideStart_ = 0;
  std::vector<TPoint> glideDrawn_;  // where each glide was drawn last
  std::string announcement_;
  bool fit_ = false;
  ViewScale scale_;
  std::vector<TPicture> pending_;
  QTimer pendingTimer_;
  // The set is drawn at a new size once the window has kept it this long after its first paint at that size.
  static constexpr int kSettleMs = 50;
  double pendingScale_ = 0;  // the device scale of the pictures pending
};

// Binds a timer model to a Qt timer.
class QtTimerBackend : public ITimerBackend {
 public:
  // Each tick runs inside `around` (given the tick itself), or on its own without it.
  using Around = std::function<void(const std::function<void()>& tick)>;
  explicit QtTimerBackend(TTimer& timer, Around around);
  void Start(int intervalMs) override { qt_.start(intervalMs); }
  void Stop() override { qt_.stop(); }

 private:
  QTimer qt_;
};

}  // namespace vcl
