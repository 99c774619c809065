// Benchmarks of what the player waits for: the start to the painted table, a deal, a move by two clicks, painting,
// a drag, and the table fitted to a large window. The card set is drawn by the generator, no file is read.
#include "app/MainWindow.h"
#include "platform/FormView.h"
#include "platform/PictureCache.h"
#include "platform/Repaint.h"
#include "table/Card.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// What a start does before the window shows: the check of the card set, which makes every picture, the table
// model with its title arrangement, and the first paint of the whole table. The cache starts empty each time, as
// in a new process.
void BM_StartToPaintedTitleTable(benchmark::State& state) {
  QImage target(1280, 1024, QImage::Format_RGB32);
  for (auto _ : state) {
    vcl::PictureCache::Clear();
    for (const std::string& name : CardSetFiles())
      if (!vcl::PictureCache::Preload(name)) state.SkipWithError("no card set");
    TestTable t;
    QPainter p(&target);
    p.fillRect(target.rect(), QColor(0, 128, 0));
    vcl::PaintForm(p, *t.form);
  }
}
BENCHMARK(BM_StartToPaintedTitleTable)->Unit(benchmark::kMillisecond);

// The same start through the real main window: built, shown and painted by Qt (offscreen).
void BM_StartToShownWindow(benchmark::State& state) {
  for (auto _ : state) {
    vcl::PictureCache::Clear();
    FakeWindows windows;
    FakeClock clock;
    FakeSound sound;
    Program program(windows, clock, sound);
    program.window->resize(1280, 1000);
    program.window->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(program.window->View()->viewport()->grab());
  }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond);

// A deal with its layout: the dialog confirms the next number, the 50 cards go to their cells.
void BM_Deal(benchmark::State& state) {
  TestTable t;
  int32_t n = 1;
  for (auto _ : state) t.Deal(n++ % 32767);
}
BENCHMARK(BM_Deal)->Unit(benchmark::kMicrosecond);

// One move by two clicks: the run is selected (marked) and moved onto another column (shown plain again).
void BM_MoveByTwoClicks(benchmark::State& state) {
  TestTable t;
  t.ClearTable();
  t.SetColumn(1, {"h9", "s8", "s7"}, 1);
  t.SetColumn(2, {"d9"}, 4);
  t.SetColumn(3, {"c9"}, 5);
  int32_t to = 3;
  for (auto _ : state) {
    // Move the run s8-s7 between the nines of columns 2 and 3 and back.
    t.Click(t.CX(2), t.CY(2));
    const int32_t target = t.T().ColumnTop[to];
    t.Click(t.CX(target), t.CY(target));
    to = to == 3 ? 2 : 3;
  }
}
BENCHMARK(BM_MoveByTwoClicks)->Unit(benchmark::kMicrosecond);

void BM_PaintWholeTable(benchmark::State& state) {
  TestTable t;
  t.Deal(17);
  QImage target(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&target);
    p.fillRect(target.rect(), QColor(0, 128, 0));
    vcl::PaintForm(p, *t.form);
  }
}
BENCHMARK(BM_PaintWholeTable)->Unit(benchmark::kMicrosecond);

// A King-headed family of 13 cards picked up from column 1 and dragged; the screen is an offscreen image that
// gets exactly the repaint the window would give it after each pointer step.
struct DragOfAFamily {
  TestTable t;
  QImage screen{1100, 1300, QImage::Format_RGB32};
  vcl::RepaintTracker tracker{*t.form};

  DragOfAFamily() {
    t.ClearTable();
    t.SetColumn(1, {"sK", "sD", "sB", "s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2", "sA"}, 1);
    {
      QPainter p(&screen);
      vcl::PaintArea(p, *t.form, QRegion(screen.rect()));
    }
    t.form->MouseDown(t.CX(1), t.CY(1), vcl::TMouseButton::mbLeft, 0, false);
  }
  // One pointer step: the drag-over with the run following, then the repaint of what it changed.
  void Step(int x, int y) {
    tracker.Take();
    t.form->MouseMove(x, y);
    const std::optional<QRegion> dirty = tracker.Changed();
    QPainter p(&screen);
    vcl::PaintArea(p, *t.form, dirty ? *dirty : QRegion(screen.rect()));
  }
};

// Over the bare table the run stays marked: each step moves its 13 cards and repaints where they were and are.
void BM_DragStepOfThirteenCards(benchmark::State& state) {
  DragOfAFamily d;
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 340 : 300;
    d.Step(x, 700);
  }
  if (d.t.form->Cards[1]->Left != x - 35) state.SkipWithError("the run did not follow the pointer");
}
BENCHMARK(BM_DragStepOfThirteenCards)->Unit(benchmark::kMicrosecond);

// Between an empty column, which takes the run, and the bare table: every step also switches the run between
// plain and marked faces.
void BM_DragStepOfThirteenCardsChangingTheirLook(benchmark::State& state) {
  DragOfAFamily d;
  const int emptyColumnX = d.t.form->Places[5]->Left + 40;
  int x = emptyColumnX;
  for (auto _ : state) {
    x = x == emptyColumnX ? emptyColumnX + 40 : emptyColumnX;
    d.Step(x, x == emptyColumnX ? 300 : 700);
  }
}
BENCHMARK(BM_DragStepOfThirteenCardsChangingTheirLook)->Unit(benchmark::kMicrosecond);

// The program with "Tisch ans Fenster an&passen" ticked, its services scripted.
struct FittedProgram {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  Program program{windows, clock, sound};
  FittedProgram() {
    if (!program.form->anpassen1->Checked) program.form->anpassen1->Click();
  }
};

// Counts the paints a widget gets.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The table fitted to a 3840 × 2160 window after a resize: the whole table is painted at once. Each round is a new
// height, so a new scale, and the cards are drawn from the pictures at hand, as while the window is being resized and
// before the set is drawn at the new size. "drawn" counts the pictures drawn at a size the window only passed through:
// none, however long a paint takes.
void BM_ResizeRepaintAt3840x2160(benchmark::State& state) {
  int drawn = 0;
  vcl::PictureCache::SetDrawer(
      [&drawn, own = OwnCardDrawer()](const std::string& name, double scale) {
        if (scale != 1.0) ++drawn;
        return own(name, scale);
      },
      true);
  FittedProgram fitted;
  Program& program = fitted.program;
  program.window->resize(3840, 2160);
  program.window->show();
  program.window->View()->Refresh();
  QApplication::processEvents();
  if (program.window->width() != 3840) state.SkipWithError("the window is not 3840 pixels wide");
  PaintCounter counter;
  program.window->View()->viewport()->installEventFilter(&counter);
  double last = program.window->View()->Scale().Scale;
  int step = 0;
  bool scaleStayed = false;
  drawn = 0;
  for (auto _ : state) {
    program.window->resize(3840, 2160 - (++step % 2) * 8);
    QApplication::processEvents();
    const double now = program.window->View()->Scale().Scale;
    scaleStayed = scaleStayed || now == last;
    last = now;
  }
  if (scaleStayed) state.SkipWithError("a round kept the scale");
  state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
  state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
  vcl::PictureCache::SetDrawer(OwnCardDrawer(), true);
}
BENCHMARK(BM_ResizeRepaintAt3840x2160)->Unit(benchmark::kMillisecond);

// A start with the table fitted to a 3840 × 2160 window, up to the sharp table: the window is built, shown and
// painted from the pictures at hand, and the set is drawn at the window's size. The cache starts empty each time, as
// in a new process; the wait for the window to keep its size is not counted, as it takes no processor time.
void BM_StartToSharpTableAt3840x2160(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    vcl::PictureCache::Clear();
    QApplication::processEvents();
    state.ResumeTiming();
    FittedProgram fitted;
    Program& program = fitted.program;
    program.window->resize(3840, 2160);
    program.window->show();
    QApplication::processEvents();
    vcl::FormView* view = program.window->View();
    while (view->PicturesPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    if (program.window->width() != 3840) state.SkipWithError("the window is not 3840 pixels wide");
    if (!vcl::PictureCache::Sized(program.form->Kartenstapel->Picture, view->Scale().Device()))
      state.SkipWithError("the set was not drawn at the window's size");
  }
}
BENCHMARK(BM_StartToSharpTableAt3840x2160)->Unit(benchmark::kMillisecond);

// One frame of a deal's glide, in the middle of it (every card on its way or waiting at the stock): the frame's
// regions and their repaint, as the view's 60 Hz timer makes them. Argument 0: a 1280 × 1024 window with the table
// at its own size; 1: a 3840 × 2160 window with the table fitted to it.
void BM_GlideFrameOfADeal(benchmark::State& state) {
  const bool large = state.range(0) == 1;
  vcl::PictureCache::Clear();
  FakeWindows windows;
  windows.ConfirmGame(17);
  FakeClock clock;
  FakeSound sound;
  Program program(windows, clock, sound);
  if (large && !program.form->anpassen1->Checked) program.form->anpassen1->Click();
  if (!program.form->gleiten1->Checked) program.form->gleiten1->Click();
  program.window->resize(large ? QSize(3840, 2160) : QSize(1280, 1024));
  program.window->show();
  vcl::FormView* view = program.window->View();
  int64_t now = 0;
  view->GlideClock = [&now] { return now; };
  program.form->Mische1->Click();
  view->Refresh();
  QApplication::processEvents();
  while (view->PicturesPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Game& game = *program.form->TheGame;
  // The frame's area is painted at once into an image of the window's size, as Qt paints it at its next update.
  QImage screen(view->viewport()->size(), QImage::Format_RGB32);
  PaintCounter counter;
  view->viewport()->installEventFilter(&counter);
  int64_t frames = 0, paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A deal, or while the stock is empty a take-back of one; its glide set off and its first frame drawn.
    view->Run([&] {
      if (game.Board.StockHasCards())
        game.DealFromStock();
      else
        game.TakeBack();
    });
    now = 0;
    QApplication::processEvents();
    now = 6 * 16;
    const int before = counter.paints;
    state.ResumeTiming();
    view->viewport()->render(&screen, QPoint(), view->GlideFrame(), QWidget::RenderFlags());
    state.PauseTiming();
    frames += view->Gliding() ? 1 : 0;
    paints += counter.paints - before;
    now = 10'000;
    view->GlideFrame();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (frames == 0) state.SkipWithError("no glide");
  if (paints < frames) state.SkipWithError("a frame was not painted");
}
BENCHMARK(BM_GlideFrameOfADeal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A drag step with the table fitted at twice its size: the pointer moves over the real window and Qt repaints what
// the step damaged, with the set already drawn at that size. The run is the last card of the fullest column of a
// dealt game, moved back and forth over the bare table.
void BM_DragStepFittedAtTwiceTheSize(benchmark::State& state) {
  FakeWindows windows;
  windows.ConfirmGame(17);
  FakeClock clock;
  FakeSound sound;
  Program program(windows, clock, sound);
  if (!program.form->anpassen1->Checked) program.form->anpassen1->Click();
  program.window->show();
  vcl::FormView* view = program.window->View();
  QWidget* viewport = view->viewport();
  const QSize room(2 * program.form->Geo.TableWidth(), 2 * program.form->Geo.TableHeight());
  for (int i = 0; i < 3 && viewport->size() != room; ++i) {
    program.window->resize(program.window->size() + room - viewport->size());
    QApplication::processEvents();
  }
  program.form->Mische1->Click();
  view->Refresh();
  QApplication::processEvents();
  while (view->PicturesPending()) QApplication::processEvents();
  if (view->Scale().Scale != 2.0) state.SkipWithError("the table is not at twice its size");

  int32_t fullest = 1;
  for (int32_t c = 2; c <= 10; ++c)
    if (program.form->Tab.Height(c) > program.form->Tab.Height(fullest)) fullest = c;
  const TCard* card = program.form->Cards[program.form->Tab.ColumnTop[fullest]];
  const vcl::ViewScale& s = view->Scale();
  auto at = [&](int x, int y) {
    return viewport->mapTo(program.window.get(),
                           QPoint(int(x * s.Scale + s.Offset.x()), int(y * s.Scale + s.Offset.y())));
  };
  QWindow* win = program.window->windowHandle();
  const int x0 = card->Left + 30, y0 = card->Top + 40;
  QTest::mousePress(win, Qt::LeftButton, {}, at(x0, y0));
  QTest::mouseMove(win, at(x0, y0 + 60));
  QApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    QTest::mouseMove(win, at(x0 + (++step % 2) * 40, y0 + 60));
    QApplication::processEvents();
  }
  if (!program.form->Dragging()) state.SkipWithError("no drag");
  QTest::mouseRelease(win, Qt::LeftButton, {}, at(x0, y0));
}
BENCHMARK(BM_DragStepFittedAtTwiceTheSize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The window's settings go to a directory of the run's own, so that the player's stay as they are. Qt's offscreen
  // screen is 800 × 600 by default, and windows do not grow beyond it: the benchmarks get one of 4096 × 2400.
  QTemporaryDir home;
  QFile screen(home.filePath("screen.json"));
  if (!home.isValid() || !screen.open(QIODevice::WriteOnly) ||
      screen.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 4096, "height": 2400,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
    return 1;
  screen.close();
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
  QApplication app(argc, argv);
  // No files: the generator stands for the card set, at every size.
  vcl::PictureCache::SetDrawer(OwnCardDrawer(), true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
