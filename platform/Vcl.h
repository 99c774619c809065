// Control model of the game's windows: positions, visibility, z-order, hit testing and input routing, free of widgets.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vcl {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;

enum class TModalResult { mrNone, mrOk, mrCancel, mrRetry };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Colours are 0xRRGGBB.
inline constexpr uint32_t clBlack = 0x000000;
inline constexpr uint32_t clRed = 0xFF0000;
inline constexpr uint32_t clYellow = 0xFFFF00;
inline constexpr uint32_t clGreen = 0x008000;
inline constexpr uint32_t clWindowText = 0x000000;
inline constexpr uint32_t clBtnFace = 0xF0F0F0;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 13;  // character height in pixels
  uint32_t Color = clBlack;
  bool Bold = false;
};

class TControl;
class TForm;

using TNotifyEvent = std::function<void(TControl* Sender)>;
using TMouseEvent = std::function<void(TControl* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TControl* Sender, TControl* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TControl* Sender, TControl* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TControl* Sender, TControl* Target, int X, int Y)>;

// A control lives in exactly one container (a form or a panel) and is owned by it.
class TControl {
 public:
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  std::string Name;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;
  int32_t Tag = 0;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  // Windowed controls (panels, buttons) always lie above the graphic ones of the same container.
  virtual bool IsWindowed() const { return false; }

  void BringToFront();
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  bool Contains(int x, int y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }

  // Starts a drag from this control: immediately, or pending until the pointer has moved past the threshold.
  void BeginDrag(bool Immediate, int Threshold = -1);

  class TContainer* Parent() const {
    return parent_;
  }
  TForm* Form() const;

 protected:
  TControl() = default;

 private:
  friend class TContainer;
  class TContainer* parent_ = nullptr;
};

// Owns controls and keeps them in drawing order: index 0 is drawn first (lowest).
class TContainer {
 public:
  virtual ~TContainer();

  template <class T, class... Args>
  T* Make(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Adopt(std::move(owned));
    return raw;
  }
  void Adopt(std::unique_ptr<TControl> control);

  const std::vector<TControl*>& ZOrder() const { return zorder_; }
  void BringToFront(TControl* c);
  // Topmost visible and enabled control at the point (container coordinates), descending into panels.
  TControl* ControlAt(int x, int y) const;
  // A point where a press reaches this control, searched from its top left; false when others cover all of it.
  bool PointOn(const TControl* c, int& x, int& y) const;
  virtual TForm* OwnerForm() = 0;
  virtual int32_t OriginX() const = 0;  // container origin in form client coordinates
  virtual int32_t OriginY() const = 0;

 private:
  std::vector<std::unique_ptr<TControl>> owned_;
  std::vector<TControl*> zorder_;
};

class TLabel : public TControl {
 public:
  std::string Caption;
  TFont Font;
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool AutoSize = true;
  bool WordWrap = false;
  bool Transparent = false;
  uint32_t Color = clBtnFace;  // background when not transparent

  void SetCaption(const std::string& text);
  // Lets auto-sized labels follow their caption; set by the window that knows the font metrics.
  static std::function<void(TLabel&)> Measure;
};

// What a picture control shows, by name; the window turns names into pixels, at whatever size it draws them.
struct TPicture {
  // A part of the picture: the left `Width` columns of a bitmap, placed `Left` pixels from the picture's left edge.
  struct Strip {
    std::string Name;
    int32_t Left = 0, Width = 0;
    auto operator<=>(const Strip&) const = default;
  };

  std::string Name;  // bitmap file below the picture directory, e.g. "set/h12.bmp"; empty when made of strips
  // Drawn as its two-colour mask: white where the bitmap shows exactly the ink colour, black everywhere else.
  bool Masked = false;
  uint32_t Ink = 0;  // 0xRRGGBB
  std::vector<Strip> Strips;

  auto operator<=>(const TPicture&) const = default;
};

// A file that could not be opened or read, the way the component library reports it.
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const std::string& what) : std::runtime_error(what) {}
  static EFOpenError CannotOpen(const std::string& fileName) {
    return EFOpenError("Datei \"" + fileName + "\" kann nicht geöffnet werden.");
  }
};

// Whether a named bitmap can be shown. The model asks before it shows a picture, so that a missing or unreadable
// file stops the operation that wanted it; the window's picture cache answers (and keeps what it read).
class IPictureFiles {
 public:
  virtual ~IPictureFiles() = default;
  // Throws EFOpenError when the file cannot be read as a picture.
  virtual void Require(const std::string& fileName) = 0;
};

class TImage : public TControl {
 public:
  TPicture Picture;  // drawn at natural size from the top-left corner
  bool Transparent = false;
  // Shows a bitmap file named relative to the picture directory; throws EFOpenError when Files cannot read it.
  void LoadPicture(const std::string& fileName);

  // Asked by LoadPicture; none: every name is taken as it is (the model tests, which have no files).
  static IPictureFiles* Files;
};

class TPanel : public TControl, public TContainer {
 public:
  bool IsWindowed() const override { return true; }
  uint32_t Color = clBtnFace;
  TFont Font;
  int BorderWidth = 1;
  TForm* OwnerForm() override { return Form(); }
  int32_t OriginX() const override;
  int32_t OriginY() const override;
};

class TMemo : public TControl {
 public:
  bool IsWindowed() const override { return true; }
  std::vector<std::string> Lines;
  TAlignment Alignment = TAlignment::taLeftJustify;
  uint32_t Color = clBtnFace;
  TFont Font;
};

class TButton : public TControl {
 public:
  bool IsWindowed() const override { return true; }
  std::string Caption;
  bool Default = false;  // Enter presses it while it is showing
  bool Cancel = false;
  TModalResult ModalResult = TModalResult::mrNone;
  bool OkGlyph = false;
};

// A menu item's tick: a flag of its own, or a view of a flag that another part of the program owns (an option of
// the game), so that the two can never disagree.
class TCheck {
 public:
  TCheck() = default;
  TCheck(const TCheck&) = delete;
  TCheck& operator=(const TCheck&) = delete;
  // From now on the tick shows and sets `owner`, whose value stands.
  void Bind(bool& owner) { flag_ = &owner; }
  operator bool() const { return *flag_; }
  TCheck& operator=(bool checked) {
    *flag_ = checked;
    return *this;
  }

 private:
  bool own_ = false;
  bool* flag_ = &own_;
};

class TMenuItem {
 public:
  std::string Name;
  std::string Caption;
  std::string ShortCut;  // in Qt's portable key-sequence text, e.g. "Ctrl+S", "F1"
  TCheck Checked;
  // An item that shows a tick, declared so where it is added; the window gives it a checkable action.
  bool Checkable = false;
  bool Enabled = true;
  // Where the item's state follows from the model, it is asked each time instead of being set.
  std::function<bool()> EnabledWhen;
  int GroupIndex = 0;
  TNotifyEvent OnClick;
  bool IsEnabled() const { return EnabledWhen ? EnabledWhen() : Enabled; }
  std::vector<std::unique_ptr<TMenuItem>> Items;

  TMenuItem* Add(const std::string& name, const std::string& caption, const std::string& shortCut = {});
  // What a choice from the menu does: nothing when disabled, else the handler.
  void Click();
};

class ITimerBackend {
 public:
  virtual ~ITimerBackend() = default;
  virtual void Start(int intervalMs) = 0;
  virtual void Stop() = 0;
};

class TTimer {
 public:
  int Interval = 1000;
  TNotifyEvent OnTimer;

  bool Enabled() const { return enabled_; }
  // Enabling a running timer does not restart its interval.
  void SetEnabled(bool on);
  void SetBackend(ITimerBackend* backend) { backend_ = backend; }
  void Tick();  // the backend's interval has elapsed

 private:
  bool enabled_ = false;
  ITimerBackend* backend_ = nullptr;
};

struct TScrollBar {
  int32_t Position = 0;
  int32_t Range = 0;  // 0: the scroll bar is off
};

// The keys of play by keyboard: the cursor keys, the digits, Enter (with Shift for a double-click), Space and
// Escape.
enum class TKey { Left, Right, Up, Down, Enter, Space, Escape, D0, D1, D2, D3, D4, D5, D6, D7, D8, D9 };

struct TFrame {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TFrame&) const = default;
};

struct TPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

// A control drawn on its way to where it lies: along a path of client points, from where it was drawn before to
// where it is now, starting StartMs after the glides began and taking DurationMs, slowing down towards the end.
struct TGlide {
  TControl* Control = nullptr;
  std::vector<TPoint> Path;
  int32_t StartMs = 0, DurationMs = 0;
  bool Show = false;  // drawn on its way although it lies hidden at the end (a card back into the stock)
  // Where it is drawn ms after the glides began.
  TPoint At(int64_t ms) const;
  int64_t EndMs() const { return int64_t{StartMs} + DurationMs; }
};

// What a screen reader is told about a form: a tree of objects, each known by a number, 0 the root. The model
// answers live, so that every question gets the table as it stands.
class IAccessibleModel {
 public:
  enum class Role { Pane, List, ListItem, Button, Text };
  virtual ~IAccessibleModel() = default;
  virtual std::vector<int> Children(int node) const = 0;
  virtual int Parent(int node) const = 0;
  virtual std::string Name(int node) const = 0;
  virtual Role RoleOf(int node) const = 0;
  virtual TFrame Place(int node) const = 0;  // in client pixels
  virtual bool Selected(int node) const = 0;
  virtual bool Invisible(int node) const = 0;
  // The object the keyboard cursor stands on; 0 while the cursor is not shown.
  virtual int Focus() const = 0;
};

// The form: paints its controls in z-order and turns raw pointer input into the events the game relies on.
class TForm : public TContainer {
 public:
  TForm();
  ~TForm() override;

  std::string Caption;
  int32_t ClientWidth = 800, ClientHeight = 552;
  uint32_t Color = clBtnFace;
  TFont Font;
  TScrollBar HorzScrollBar, VertScrollBar;
  TDragOverEvent OnDragOver;  // drag over the bare form

  TForm* OwnerForm() override { return this; }
  int32_t OriginX() const override { return 0; }
  int32_t OriginY() const override { return 0; }

  // Pointer input in client coordinates. A double-click press arrives as MouseDown with double_ = true.
  void MouseDown(int x, int y, TMouseButton button, TShiftState shift, bool doubleClick);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y, TMouseButton button);
  void KeyEscape();
  // Enter: presses the default button of a visible panel.
  bool KeyEnter();
  // Called at every press of a mouse button, before the press is handled.
  std::function<void()> OnPointerPress;
  // A key of play by keyboard: true when the form used it.
  std::function<bool(TKey key, TShiftState shift)> OnKeyDown;
  bool KeyDown(TKey key, TShiftState shift) { return OnKeyDown && OnKeyDown(key, shift); }
  // Where the keyboard cursor is drawn, in client pixels; empty while it is not shown.
  std::function<TFrame()> CursorFrame;
  // The form for screen readers; nothing when it offers no more than its window.
  const IAccessibleModel* Accessible = nullptr;
  // Runs after every change of the model that the view made, before it is drawn: what the screen readers should
  // be told that the change did ("" for nothing worth saying).
  std::function<std::string()> Changed;
  // Set by the view: tells the screen readers at once what the change being made did so far (before a box opens).
  std::function<void()> TellNow;
  // Runs before every change of the model that the view makes.
  std::function<void()> BeforeChange;
  // The controls that a change moved and that are to be drawn on their way: the view draws them and empties the
  // list once they are there, or at once when the next change comes.
  std::vector<TGlide> Glides;

  // Moves every control so that the content appears scrolled to these positions.
  void ScrollTo(int32_t h, int32_t v);

  // Where a control's area lies in form client coordinates.
  static void ClientOrigin(const TControl* c, int32_t& x, int32_t& y);

  // The drag service. The threshold is the platform's default start distance.
  static constexpr int DefaultDragThreshold = 5;
  void BeginDrag(TControl* source, bool immediate, int threshold);
  bool Dragging() const { return drag_.active; }
  bool DragPending() const { return drag_.source != nullptr && !drag_.active; }
  void CancelDrag();

 private:
  struct Drag {
    TControl* source = nullptr;
    bool active = false;
    int startX = 0, startY = 0, threshold = DefaultDragThreshold;
    TControl* target = nullptr;  // last control that got a drag-over (nullptr: the form)
    bool targetIsForm = false;
    bool accepted = false;
  };
  bool DragOverAt(int x, int y, TDragState state, TControl*& target, bool& overForm);
  void EndDrag(bool dropped, TControl* target, int x, int y);

  Drag drag_;
  TControl* pressed_ = nullptr;  // control that got the last plain press, for its click on release
  int lastPressX_ = 0, lastPressY_ = 0;
};

}  // namespace vcl
