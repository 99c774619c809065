// The control layer: z-order, hit test, click and double-click routing, drag service, timer, menu; the win stamp.
#include "platform/SystemClock.h"
#include "platform/Vcl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vcl;

// Feeds forms, timers, menus and the date stamp with hand-made calls and checks what the handlers
// and getters report. The fixtures hang lambdas on overlapping controls that append strings to a
// log, so one comparison covers the order of events as well as the control-local coordinates.
// DragFixture extends FormFixture with a source that begins a drag and disables itself on each
// press, so a test with several gestures must enable it again before the next press and clear the
// logs it compares. The timer, menu, scrolling and stamp tests need no fixture.
struct Box : TLabel {};
struct Btn : TButton {};

struct Recorder {
  std::vector<std::string> log;
  // The handlers capture this, so a recorder must stay at its address while controls can still
  // fire; name is copied into each of them.
  void Hook(TControl* c, const std::string& name) {
    c->OnClick = [this, name](TControl*) { log.push_back(name + ".click"); };
    c->OnDblClick = [this, name](TControl*) { log.push_back(name + ".dbl"); };
    c->OnMouseDown = [this, name](TControl*, TMouseButton, TShiftState s, int x, int y) {
      // The coordinates are relative to the control: a press at form point 60,70 on a box placed
      // at 10,10 is logged as "down@50,60".
      log.push_back(name + ".down" + ((s & ssDouble) ? "(double)" : "") + "@" + std::to_string(x) + "," +
                    std::to_string(y));
    };
  }
};

// The boxes overlap from 50 to 110 on both axes, so 60,60 hits both while 20,20 hits only `lower`.
// `upper` is made second and therefore starts on top.
struct FormFixture : ::testing::Test {
  TForm form;
  Box* lower = form.Make<Box>();
  Box* upper = form.Make<Box>();
  Recorder rec;
  void SetUp() override {
    lower->SetBounds(10, 10, 100, 100);
    upper->SetBounds(50, 50, 100, 100);
    rec.Hook(lower, "lower");
    rec.Hook(upper, "upper");
  }
};

TEST_F(FormFixture, HitTestTakesTheTopmostVisibleEnabledControl) {
  EXPECT_EQ(form.ControlAt(60, 60), upper);
  upper->Enabled = false;
  EXPECT_EQ(form.ControlAt(60, 60), lower);
  upper->Enabled = true;
  upper->Visible = false;
  EXPECT_EQ(form.ControlAt(60, 60), lower);
  lower->Enabled = false;
  EXPECT_EQ(form.ControlAt(60, 60), nullptr);
  // Raising works on a disabled control too: the z-order takes no account of Enabled or Visible,
  // only the hit test does.
  lower->BringToFront();
  EXPECT_EQ(form.ZOrder().back(), lower);
}

TEST_F(FormFixture, WindowedControlsStayAboveGraphicOnes) {
  auto* panel = form.Make<TPanel>();
  panel->SetBounds(0, 0, 200, 200);
  // This lifts `lower` above `upper` but not above the panel, since a graphic control can only
  // move within the graphic layer.
  lower->BringToFront();
  EXPECT_EQ(form.ZOrder().back(), panel);
  auto* inner = panel->Make<Btn>();
  inner->SetBounds(5, 5, 20, 20);
  EXPECT_EQ(form.ControlAt(10, 10), inner);  // panel children are found in panel coordinates
  EXPECT_EQ(form.ControlAt(100, 100), panel);
  panel->Visible = false;
  EXPECT_EQ(form.ControlAt(100, 100), lower);  // raised above `upper` before the panel came
}

// The point lies in both boxes. Being disabled, `upper` neither takes nor swallows the press, and
// `lower` at 10,10 sees it as 50,60.
TEST_F(FormFixture, PressOnADisabledControlReachesTheOneBeneathWithItsOwnCoordinates) {
  upper->Enabled = false;
  form.MouseDown(60, 70, TMouseButton::mbLeft, 0, false);
  form.MouseUp(60, 70, TMouseButton::mbLeft);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"lower.down@50,60", "lower.click"}));
}

TEST_F(FormFixture, ClickNeedsTheReleaseInsideTheControlAndTheLeftButton) {
  form.MouseDown(20, 20, TMouseButton::mbLeft, 0, false);
  form.MouseUp(300, 300, TMouseButton::mbLeft);
  // A right press still reaches OnMouseDown, which is why a second "down" is expected, but its
  // release inside the control gives no click.
  form.MouseDown(20, 20, TMouseButton::mbRight, 0, false);
  form.MouseUp(20, 20, TMouseButton::mbRight);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"lower.down@10,10", "lower.down@10,10"}));
}

TEST_F(FormFixture, SecondPressOfADoubleClickGivesDblClickThenAFlaggedPressAndNoClick) {
  form.MouseDown(20, 20, TMouseButton::mbLeft, 0, false);
  form.MouseUp(20, 20, TMouseButton::mbLeft);
  // The last argument marks the second press of a double click. OnDblClick must come before
  // OnMouseDown, and the release after it adds no second click.
  form.MouseDown(20, 20, TMouseButton::mbLeft, 0, true);
  form.MouseUp(20, 20, TMouseButton::mbLeft);
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{"lower.down@10,10", "lower.click", "lower.dbl", "lower.down(double)@10,10"}));
}

// The source covers 300 to 371 across and 300 to 396 down, clear of both boxes, so a press at
// 310,310 lands on it alone.
struct DragFixture : FormFixture {
  Box* source = form.Make<Box>();
  std::vector<std::string> drag;
  void SetUp() override {
    FormFixture::SetUp();
    source->SetBounds(300, 300, 71, 96);
    source->OnMouseDown = [this](TControl* s, TMouseButton, TShiftState, int, int) {
      // With false the drag is only pending after the press; it starts when the pointer has gone
      // the start distance.
      s->BeginDrag(false);
      s->Enabled = false;  // as the game does with a selected run
    };
    // A refused or cancelled drag arrives here with a null target and the coordinates 0,0, so
    // "end:none@0,0" stands for every ending without a drop.
    source->OnEndDrag = [this](TControl*, TControl* target, int x, int y) {
      drag.push_back("end:" +
                     std::string(target == lower ? "lower"
                                 : target        ? "other"
                                                 : "none") +
                     "@" + std::to_string(x) + "," + std::to_string(y));
    };
    lower->OnDragOver = [this](TControl*, TControl*, int x, int y, TDragState, bool& accept) {
      drag.push_back("over lower@" + std::to_string(x) + "," + std::to_string(y));
      accept = true;
    };
    lower->OnDragDrop = [this](TControl*, TControl*, int x, int y) {
      drag.push_back("drop lower@" + std::to_string(x) + "," + std::to_string(y));
    };
    // The form is asked only where no visible, enabled control lies under the pointer. It refuses,
    // so a release over bare ground has no target.
    form.OnDragOver = [this](TControl*, TControl*, int, int, TDragState, bool& accept) {
      drag.push_back("over form");
      accept = false;
    };
  }
};

// Three pixels on each axis stay under the start distance, so nobody is asked about a drag-over.
// OnEndDrag still runs, and a handler can rely on it to undo what the press began.
TEST_F(DragFixture, ReleaseBeforeTheThresholdEndsThePendingDragWithoutTarget) {
  form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
  form.MouseMove(313, 313);  // below the start distance
  EXPECT_TRUE(form.DragPending());
  form.MouseUp(313, 313, TMouseButton::mbLeft);
  EXPECT_EQ(drag, (std::vector<std::string>{"end:none@0,0"}));
  EXPECT_FALSE(form.DragPending());
}

TEST_F(DragFixture, TheDragStartsAtTheStartDistanceAlongEitherAxis) {
  // The offsets below are chosen around 5, so a changed threshold stops the test here instead of
  // failing case by case.
  ASSERT_EQ(TForm::DefaultDragThreshold, 5);
  struct Case {
    int dx, dy;
    bool starts;
  };
  // Each axis is compared by itself and reaching 5 is enough. The offset -4,4 does not start a
  // drag although its straight length is about 5.7 and its steps add up to 8.
  const Case cases[] = {{4, 0, false}, {5, 0, true},  {6, 0, true},  {0, 4, false},  {0, 5, true},
                        {0, 6, true},  {-5, 0, true}, {0, -5, true}, {-4, 4, false}, {4, -4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    // The press handler disabled the source in the previous round; without this the next press
    // would fall through to the form.
    source->Enabled = true;
    form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
    form.MouseMove(310 + c.dx, 310 + c.dy);
    EXPECT_EQ(form.Dragging(), c.starts);
    EXPECT_EQ(form.DragPending(), !c.starts);
    form.MouseUp(310 + c.dx, 310 + c.dy, TMouseButton::mbLeft);
    EXPECT_FALSE(form.Dragging() || form.DragPending());
  }
}

TEST_F(DragFixture, DropOnAnAcceptingControlThenEndDrag) {
  form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
  form.MouseMove(320, 320);  // over the source itself: disabled, so the bare form answers
  form.MouseMove(20, 30);    // over `lower`, whose coordinates the handler sees
  form.MouseUp(21, 31, TMouseButton::mbLeft);
  // The release asks once more at its own point before dropping. The move to 20,30 gives "over
  // lower@10,20", the release at 21,31 gives 11,21, and then the drop and the end follow in that
  // order.
  EXPECT_EQ(drag, (std::vector<std::string>{"over form", "over lower@10,20", "over lower@11,21", "drop lower@11,21",
                                            "end:lower@11,21"}));
}

TEST_F(DragFixture, ControlsWithoutDragOverAcceptNothingAndEscapeCancels) {
  form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
  // `upper` is the only box at 120,120. Its missing handler counts as a refusal, and the question
  // is not passed on to the form, so no "over form" appears.
  form.MouseMove(120, 120);  // over `upper`: no drag-over handler
  form.MouseUp(120, 120, TMouseButton::mbLeft);
  EXPECT_EQ(drag, (std::vector<std::string>{"end:none@0,0"}));

  // Escape and a lost mouse capture cancel: no final drag-over, no drop, and the release that follows is no click.
  for (bool escape : {true, false}) {
    drag.clear();
    rec.log.clear();
    source->Enabled = true;
    form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
    form.MouseMove(20, 20);
    if (escape)
      form.KeyEscape();
    else
      form.CancelDrag();
    // This release lies over `lower`, which would log a click if the cancelled gesture left
    // anything behind.
    form.MouseUp(20, 20, TMouseButton::mbLeft);
    EXPECT_EQ(drag, (std::vector<std::string>{"over lower@10,10", "end:none@0,0"})) << escape;
    EXPECT_TRUE(rec.log.empty());
  }
}

// The drag starts once the pointer is the start distance away from the press point, along either axis; a path
// that wanders but stays near the press point keeps it pending.
TEST_F(DragFixture, StartDistanceCountsFromThePressPoint) {
  struct Case {
    std::vector<std::pair<int, int>> moves;
    bool started;
  };
  // In the last path the step from 314,314 to 306,307 is eight pixels wide, yet each point stays
  // within four of 310,310. Measuring from the previous move instead of the press would start the
  // drag.
  const std::vector<Case> cases = {
      {{{314, 314}}, false},
      {{{306, 306}}, false},
      {{{315, 310}}, true},
      {{{310, 305}}, true},
      {{{313, 310}, {314, 314}, {306, 307}, {310, 310}}, false},
  };
  ASSERT_EQ(TForm::DefaultDragThreshold, 5);
  for (const Case& c : cases) {
    drag.clear();
    source->Enabled = true;
    form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
    for (const auto& [x, y] : c.moves) form.MouseMove(x, y);
    EXPECT_EQ(form.Dragging(), c.started) << c.moves.back().first << "," << c.moves.back().second;
    EXPECT_EQ(drag.empty(), !c.started);  // the move that starts it already asks what lies under the pointer
    form.MouseUp(c.moves.back().first, c.moves.back().second, TMouseButton::mbLeft);
  }
}

// What lies under the pointer at the release decides, not what the last move passed over.
TEST_F(DragFixture, ReleasePointDecidesTheDrop) {
  form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
  form.MouseMove(20, 20);
  // The point 400,400 is outside all three boxes. `lower` had accepted at the last move, but the
  // form is asked at the release and refuses, so nothing is dropped.
  form.MouseUp(400, 400, TMouseButton::mbLeft);
  EXPECT_EQ(drag, (std::vector<std::string>{"over lower@10,10", "over form", "end:none@0,0"}));

  drag.clear();
  source->Enabled = true;
  upper->Visible = false;  // hidden controls are passed over like disabled ones
  form.MouseDown(310, 310, TMouseButton::mbLeft, 0, false);
  form.MouseMove(400, 400);
  // With `upper` hidden, 60,60 belongs to `lower` and becomes 50,50 there, although the last move
  // was over the bare form.
  form.MouseUp(60, 60, TMouseButton::mbLeft);
  EXPECT_EQ(drag, (std::vector<std::string>{"over form", "over lower@50,50", "drop lower@50,50", "end:lower@50,50"}));
}

// Counts the calls and runs no clock, so the test produces ticks itself through Tick().
struct CountingBackend : ITimerBackend {
  int starts = 0, stops = 0;
  void Start(int) override { ++starts; }
  void Stop() override { ++stops; }
};

TEST(PlatformTimer, EnablingARunningTimerDoesNotRestartIt) {
  TTimer t;
  CountingBackend b;
  t.SetBackend(&b);
  int ticks = 0;
  t.OnTimer = [&](TControl*) { ++ticks; };
  t.SetEnabled(true);
  t.SetEnabled(true);
  EXPECT_EQ(b.starts, 1);
  t.Tick();
  // The backend is stopped once here. The handler is guarded separately by the enabled state,
  // because a tick may already be under way when the timer stops.
  t.SetEnabled(false);
  t.Tick();  // a late tick of a stopped timer does nothing
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(b.stops, 1);
}

TEST(PlatformMenu, DisabledItemsCannotBeChosen) {
  TMenuItem root;
  int clicks = 0;
  TMenuItem* item = root.Add("x", "&X", "Ctrl+X");
  item->OnClick = [&](TControl*) { ++clicks; };
  item->Click();
  item->Enabled = false;
  // Click() itself checks Enabled, so callers need not; the count stays at 1.
  item->Click();
  EXPECT_EQ(clicks, 1);
}

TEST(PlatformForm, ScrollingShiftsEveryControlAndEnterPressesTheDefaultButton) {
  TForm form;
  auto* label = form.Make<Box>();
  label->SetBounds(100, 40, 10, 10);
  form.HorzScrollBar.Range = 500;
  form.ScrollTo(50, 0);
  // Scrolling rewrites the control's own position: 100 becomes 50, and going back to 0 restores
  // 100. Code that reads Left while the form is scrolled gets the shifted value.
  EXPECT_EQ(label->Left, 50);
  form.ScrollTo(0, 0);
  EXPECT_EQ(label->Left, 100);

  auto* panel = form.Make<TPanel>();
  auto* ok = panel->Make<Btn>();
  ok->Default = true;
  int pressed = 0;
  ok->OnClick = [&](TControl*) { ++pressed; };
  // The button's own Visible stays true; KeyEnter has to notice the hidden parent. The final count
  // of 1 shows that this first call pressed nothing.
  panel->Visible = false;
  EXPECT_FALSE(form.KeyEnter());
  panel->Visible = true;
  EXPECT_TRUE(form.KeyEnter());
  EXPECT_EQ(pressed, 1);
}

TEST(FormatWinStamp, ZeroPaddedGermanDateAnd24hTime) {
  // The arguments run year, month, day, hour, minute, while the text puts the day first: 2024, 3,
  // 5, 9, 7 becomes "05.03.2024 09:07".
  EXPECT_EQ(FormatWinStamp(2024, 3, 5, 9, 7), "05.03.2024 09:07");
  EXPECT_EQ(FormatWinStamp(1999, 12, 31, 23, 59), "31.12.1999 23:59");
}

}  // namespace
