// Play by keyboard in the real window: a whole game won with the keys alone, the cursor's ring on screen, and the
// table as Qt's accessibility hands it to screen readers, with the focus following the cursor.
#include "app/MainWindow.h"
#include "core/SolutionText.h"
#include "engine/Glide.h"
#include "platform/AccessibleForm.h"
#include "solver/Solver.h"
#include "tests/WindowSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct KeyboardFixture : ProgramFixture {
  void SetUp() override { StartProgram(QSize(1100, 760)); }
  void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(window->View(), Qt::Key(key), mods); }
  void Column(int col) { Key(col == 10 ? Qt::Key_0 : Qt::Key_0 + col); }
};

// What the screen readers were told, as Qt's accessibility would pass it to the desktop.
std::vector<std::string> told;
void Listen(QAccessibleEvent* e) {
  if (e->type() == QAccessible::Focus && e->accessibleInterface())
    told.push_back(e->accessibleInterface()->text(QAccessible::Name).toStdString());
}

// Every event of the table, as (kind, the object's name, its description or its parent's name).
struct Heard {
  QAccessible::Event type;
  std::string name, detail;
};
std::vector<Heard> heard;
void ListenToAll(QAccessibleEvent* e) {
  QAccessibleInterface* o = e->accessibleInterface();
  if (!o) return;
  Heard h{e->type(), o->text(QAccessible::Name).toStdString(), {}};
  if (e->type() == QAccessible::ObjectCreated || e->type() == QAccessible::ObjectDestroyed)
    h.detail = o->parent() ? o->parent()->text(QAccessible::Name).toStdString() : "";
  heard.push_back(h);
}
std::vector<std::string> Said() {
  std::vector<std::string> out;
  for (const Heard& h : heard)
    if (h.type == QAccessible::ObjectShow) out.push_back(h.name);
  return out;
}
size_t Count(QAccessible::Event type, const std::string& detail = {}) {
  size_t n = 0;
  for (const Heard& h : heard) n += h.type == type && (detail.empty() || h.detail == detail);
  return n;
}

// Game 17 from its deal to the win with nothing but keys: each step of a winning line as a player without a mouse
// types it, the column by its digit, Up to the run's head, Enter to take and Enter to place, the stock by Left from
// column 1, a family by Shift+Enter on its King. The win is the player's own and is booked, and a screen reader
// hears it before the record's box opens.
TEST_F(KeyboardFixture, AWholeGameWonWithTheKeysAlone) {
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  heard.clear();
  vcl::ListenToAccessibility(ListenToAll);
  std::vector<std::string> saidWhenTheBoxOpened;
  windows.whileOpen = [&](const std::string&) { saidWhenTheBoxOpened = Said(); };
  EXPECT_EQ(window->focusWidget(), window->View()) << "the table has the keyboard at the start";
  const tarmelune::solver::Result line =
      tarmelune::solver::Solve(tarmelune::solver::DealProblem(17, {}), tarmelune::solver::Limits{2'000'000, 0});
  ASSERT_EQ(line.verdict, tarmelune::solver::Verdict::Winnable);
  const Table& t = form->Tab;
  for (size_t i = 0; i < line.line.size(); ++i) {
    const core::Step& s = line.line[i];
    switch (s.kind) {
      case core::Step::Deal:
        Column(1);
        Key(Qt::Key_Left);
        Key(Qt::Key_Return);
        break;
      case core::Step::Move:
      case core::Step::Remove:
        Column(s.from);
        for (int32_t up = t.Height(s.from) - s.row; up > 0; --up) Key(Qt::Key_Up);
        ASSERT_EQ(form->KeyCursor->Card(), t.Cell(s.row, s.from)) << "step " << i + 1;
        if (s.kind == core::Step::Remove) {
          Key(Qt::Key_Return, Qt::ShiftModifier);
        } else {
          Key(Qt::Key_Space);
          Column(s.to);
          Key(Qt::Key_Return);
        }
        break;
    }
    ASSERT_EQ(form->TheGame->Taken.SelectedCard, 0) << "step " << i + 1 << ": " << form->Bemerkung->Caption;
  }
  EXPECT_EQ(t.FamiliesDone, 8);
  EXPECT_EQ(form->Label2->Caption, "Geschafft!");
  EXPECT_EQ(form->TheGame->Stats.Wins, 1);
  vcl::ListenToAccessibility(nullptr);
  ASSERT_FALSE(saidWhenTheBoxOpened.empty()) << "the record's box opened";
  const std::string suit = core::SuitName(core::SuitOf(line.line.back().face));
  EXPECT_EQ(saidWhenTheBoxOpened.back(), "Familie " + suit + "weggelegt, 8 von 8. Geschafft!");
}

// The ring is drawn round the card under the cursor, black outside and white inside, and goes with the next mouse
// press; without a key, nothing of the table's picture changes.
TEST_F(KeyboardFixture, TheCursorsRingStandsOutAndGoesWithTheMouse) {
  windows.ConfirmGame(5);
  form->TheGame->Mische();
  QApplication::processEvents();
  const QImage before = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Column(3);
  QApplication::processEvents();
  const TCard* card = form->Cards[form->Tab.ColumnTop[3]];
  const QImage with = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint outer(card->Left + 20, card->Top - 2), inner(card->Left + 20, card->Top);
  EXPECT_EQ(with.pixel(outer), vcl::FormView::CursorOuter);
  EXPECT_EQ(with.pixel(inner), vcl::FormView::CursorInner);
  // Contrast (as the accessibility guidelines reckon it) of the ring's black against the table and a card's white.
  const auto luminance = [](QRgb c) {
    const auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  const auto contrast = [&](QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  EXPECT_GE(contrast(vcl::FormView::CursorOuter, before.pixel(card->Left - 4, card->Top + 40)), 3.0) << "the table";
  EXPECT_GE(contrast(vcl::FormView::CursorOuter, qRgb(255, 255, 255)), 3.0) << "a card";
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(700, 700));
  QApplication::processEvents();
  EXPECT_EQ(Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
  // On a taken run, whose cards are marked black, the ring's white stands out: two pixels wide, not a hairline.
  Column(3);
  Key(Qt::Key_Space);
  ASSERT_EQ(form->TheGame->Taken.SelectedCard, form->Tab.ColumnTop[3]);
  QApplication::processEvents();
  const QImage taken = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(taken.pixel(card->Left + 20, card->Top), vcl::FormView::CursorInner);
  EXPECT_EQ(taken.pixel(card->Left + 20, card->Top + 1), vcl::FormView::CursorInner);
  EXPECT_EQ(taken.pixel(card->Left + 20, card->Top + 10), qRgb(0, 0, 0)) << "the marked card's ground";
  EXPECT_GE(contrast(vcl::FormView::CursorInner, qRgb(0, 0, 0)), 3.0) << "a marked card";
  EXPECT_GE(contrast(vcl::FormView::CursorInner, before.pixel(card->Left - 4, card->Top + 40)), 3.0) << "the table";
}

// The accessible tree that Qt hands to the desktop: the columns named and holding their cards by name, the stock,
// the counter and the remark line; every move of the cursor moves the focus, which a screen reader speaks.
TEST_F(KeyboardFixture, ScreenReadersReadTheTableAndFollowTheCursor) {
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->View());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->childCount(), 16) << "the table's objects and the status bar that tells what a press did";
  for (int c = 0; c < 10; ++c) {
    QAccessibleInterface* column = table->child(c);
    EXPECT_EQ(column->text(QAccessible::Name), QString("Spalte %1").arg(c + 1));
    EXPECT_EQ(column->role(), QAccessible::List);
    ASSERT_EQ(column->childCount(), 5);
    EXPECT_EQ(column->child(4)->parent()->text(QAccessible::Name), column->text(QAccessible::Name));
    EXPECT_EQ(table->indexOfChild(column), c);
  }
  QAccessibleInterface* stock = table->child(10);
  EXPECT_EQ(stock->text(QAccessible::Name), "Kartenstapel, noch 54 Karten");
  EXPECT_EQ(table->child(12)->text(QAccessible::Name), "Züge: 0");

  told.clear();
  vcl::ListenToAccessibility(Listen);
  Column(1);
  Key(Qt::Key_Left);
  Key(Qt::Key_Right);
  QAccessibleInterface* last = table->child(0)->child(4);
  EXPECT_TRUE(last->state().focused);
  EXPECT_EQ(table->focusChild(), last);
  const std::string name = last->text(QAccessible::Name).toStdString();
  EXPECT_EQ(told, (std::vector<std::string>{name, "Kartenstapel, noch 54 Karten", name}));
  Key(Qt::Key_Return);  // takes the run
  EXPECT_EQ(last->state().selected, form->Cards[form->Tab.ColumnTop[1]]->Marked);
  EXPECT_EQ(table->child(13)->text(QAccessible::Name).toStdString(), form->Bemerkung->Caption);
  vcl::ListenToAccessibility(nullptr);
}

// After every press the screen reader is told, once, what it did: a notification shows with the words, inside a
// status bar at the end of the table's objects, and the focus stays where the cursor is; the cards of a run taken or
// given up change their selected state; cards that come into a column or leave it are told with that column; and the
// focus is told again when the window has it back.
TEST_F(KeyboardFixture, EveryPressTellsTheScreenReaderWhatItDid) {
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->View());
  ASSERT_NE(table, nullptr);
  vcl::ListenToAccessibility(ListenToAll);
  Column(1);
  QCoreApplication::processEvents();  // what the window's first focus left to tell
  heard.clear();
  const int32_t card = form->Tab.ColumnTop[1];
  const std::string name = core::CardName(form->Tab.FaceOf(card));
  Key(Qt::Key_Return);
  EXPECT_EQ(Said(), std::vector<std::string>{name + " genommen"});
  EXPECT_EQ(Count(QAccessible::Focus), 0u);
  QAccessibleInterface* status = table->child(table->childCount() - 1);
  ASSERT_EQ(status->role(), QAccessible::StatusBar);
  ASSERT_EQ(status->childCount(), 1);
  EXPECT_EQ(status->child(0)->role(), QAccessible::Notification);
  EXPECT_EQ(status->child(0)->text(QAccessible::Name).toStdString(), name + " genommen");
  EXPECT_EQ(status->child(0)->parent(), status);
  EXPECT_EQ(table->indexOfChild(status), table->childCount() - 1);
  EXPECT_EQ(Count(QAccessible::SelectionAdd), 1u) << "the one card of the run is selected";
  heard.clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(Said(), std::vector<std::string>{"Auswahl aufgehoben"});
  EXPECT_EQ(Count(QAccessible::SelectionRemove), 1u);
  heard.clear();
  Key(Qt::Key_Left);
  Key(Qt::Key_Return);  // the stock deals
  EXPECT_EQ(Said(), std::vector<std::string>{"Nachgelegt, noch 44 Karten"});
  for (int c = 1; c <= 10; ++c)
    EXPECT_EQ(Count(QAccessible::ObjectCreated, "Spalte " + std::to_string(c)), 1u) << "column " << c;
  EXPECT_EQ(Count(QAccessible::ObjectDestroyed), 0u);

  // A run placed leaves its column, with that column named.
  heard.clear();
  std::optional<core::Step> move;
  uint32_t seed = 1;
  for (int tries = 0; tries < 50 && !(move && move->kind == core::Step::Move); ++tries)
    move = RandomLegalStep(*form->TheGame, seed);
  ASSERT_TRUE(move && move->kind == core::Step::Move);
  window->View()->Run([&] { form->TheGame->MakeStep(*move); });
  EXPECT_GE(Count(QAccessible::ObjectDestroyed, "Spalte " + std::to_string(move->from)), 1u);
  EXPECT_GE(Count(QAccessible::ObjectCreated, "Spalte " + std::to_string(move->to)), 1u);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find("auf Spalte " + std::to_string(move->to) + " gelegt"), std::string::npos) << Said()[0];

  QCoreApplication::processEvents();
  heard.clear();
  QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(window->View(), &in);
  WaitUntil([] { return Count(QAccessible::Focus) > 0; });  // back in the window, the focus is told again
  EXPECT_EQ(Count(QAccessible::Focus), 1u);
  vcl::ListenToAccessibility(nullptr);
}

// With "Karten gleiten lassen" ticked the cards a change moved are drawn on their way, timed by the view's clock,
// while the table is already final; the next key puts them at their places first. Unticked, nothing glides.
TEST_F(KeyboardFixture, TickedTheCardsGlideAndTheNextKeyPutsThemInPlaceFirst) {
  vcl::FormView* view = window->View();
  int64_t now = 0;
  view->GlideClock = [&now] { return now; };
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  Column(1);
  Key(Qt::Key_Left);
  Key(Qt::Key_Return);  // a deal
  EXPECT_FALSE(view->Gliding()) << "unticked";
  QAction* option = Action("&Karten gleiten lassen");
  ASSERT_NE(option, nullptr);
  option->trigger();
  ASSERT_TRUE(form->gleiten1->Checked);
  const vcl::TPoint stock{form->Kartenstapel->Left, form->Kartenstapel->Top};
  Key(Qt::Key_Return);  // another deal, gliding
  ASSERT_TRUE(view->Gliding());
  EXPECT_EQ(form->Tab.StockNext, 71) << "the table is final at once";
  const TCard& last = *form->Cards[70];
  EXPECT_EQ(view->DrawnAt(last), stock) << "the last card dealt waits in the stock";
  now = glide::DealStaggerMs * 9 + glide::DealMs / 2;
  view->GlideFrame();
  const vcl::TPoint half = view->DrawnAt(last);
  EXPECT_NE(half, stock);
  EXPECT_NE(half, (vcl::TPoint{last.Left, last.Top}));
  EXPECT_LT(half.X, stock.X) << "on its way from the stock to column 10";
  EXPECT_GT(half.X, last.Left);
  Key(Qt::Key_1);
  EXPECT_FALSE(view->Gliding()) << "the key put every card at its place";
  EXPECT_EQ(view->DrawnAt(last), (vcl::TPoint{last.Left, last.Top}));
  EXPECT_EQ(form->KeyCursor->Place(), 1) << "and then did what it does";

  Key(Qt::Key_Left);
  Key(Qt::Key_Return);
  ASSERT_TRUE(view->Gliding());
  now += 1000;
  view->GlideFrame();
  EXPECT_FALSE(view->Gliding()) << "a glide ends by itself";
  option->trigger();
  EXPECT_FALSE(form->gleiten1->Checked);
}

// A run dragged by the pointer follows it exactly, without a glide; let go over the bare table, it glides back
// from where it was let go to its place in its column.
TEST_F(KeyboardFixture, TickedADraggedRunFollowsThePointerAndGlidesBackWhenRefused) {
  vcl::FormView* view = window->View();
  int64_t now = 0;
  view->GlideClock = [&now] { return now; };
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  Action("&Karten gleiten lassen")->trigger();
  view->Refresh();
  QApplication::processEvents();
  const TCard& card = *form->Cards[form->Tab.ColumnTop[1]];
  const vcl::TPoint home{card.Left, card.Top};
  QWindow* w = window->windowHandle();
  auto at = [&](int x, int y) { return Viewport()->mapTo(window, QPoint(x, y)); };
  const QPoint press(card.Left + 30, card.Top + 20);
  QTest::mousePress(w, Qt::LeftButton, {}, at(press.x(), press.y()));
  for (int step = 1; step <= 3; ++step) {
    QTest::mouseMove(w, at(press.x() + 60 * step, press.y() + 250 * step));
    QApplication::processEvents();
    EXPECT_FALSE(view->Gliding()) << "the run follows the pointer itself, step " << step;
  }
  const vcl::TPoint dropped{card.Left, card.Top};
  ASSERT_NE(dropped, home);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at(press.x() + 180, press.y() + 750));
  QApplication::processEvents();
  EXPECT_EQ((vcl::TPoint{card.Left, card.Top}), home) << "back in its column at once";
  ASSERT_TRUE(view->Gliding());
  EXPECT_EQ(view->DrawnAt(card), dropped) << "drawn where it was let go";
  now = glide::MoveMs / 2;
  view->GlideFrame();
  EXPECT_LT(view->DrawnAt(card).Y, dropped.Y);
  EXPECT_GT(view->DrawnAt(card).Y, home.Y);
  now = 10'000;
  view->GlideFrame();
  EXPECT_FALSE(view->Gliding());
  EXPECT_EQ(view->DrawnAt(card), home);
}

// Whatever moves the ring, a key or the solver's answer to a menu choice, the view follows it: in a window far
// smaller than the table, F2 brings the ring it sets into view from either end of the table.
struct SmallWindowFixture : ProgramFixture {};

TEST_F(SmallWindowFixture, TheHintBringsItsRingIntoView) {
  ProgramFixture& p = *this;
  p.StartProgram(QSize(420, 300));
  p.windows.ConfirmGame(17);
  p.form->TheGame->Mische();
  p.form->Hints->Seconds = 0;
  p.form->Hints->Nodes = 2'000'000;
  QAction* tipp = p.Action("&Tipp");
  ASSERT_NE(tipp, nullptr);
  for (const Qt::Key column : {Qt::Key_0, Qt::Key_1}) {
    QTest::keyClick(p.window->View(), column);
    tipp->trigger();
    WaitUntil([&p] { return !p.form->Hints->Busy(); });
    ASSERT_EQ(p.form->Hints->LastAnswer().kind, hint::Answer::Line);
    const vcl::TFrame ring = p.form->CursorFrame();
    ASSERT_FALSE(ring.Empty());
    EXPECT_GE(ring.Left, 0) << column;
    EXPECT_LE(ring.Left + ring.Width, p.Viewport()->width()) << column;
    EXPECT_GE(ring.Top, 0) << column;
    EXPECT_LE(ring.Top + ring.Height, p.Viewport()->height()) << column;
  }
}

// A playing out stopped by an input says that the game no longer counts, and the words stay past that input (a
// click on the table, Escape, Shift) until the next one.
TEST_F(KeyboardFixture, AStoppedPlayOutSaysSoUntilTheNextInput) {
  const std::string words = "Vorgespielt: dieses Spiel zählt weder als gewonnen noch als verloren";
  windows.ConfirmGame(17);
  form->TheGame->Mische();
  form->Hints->Seconds = 0;
  form->Hints->Nodes = 2'000'000;
  QAction* playOut = Action("Lösung &vorspielen");
  ASSERT_NE(playOut, nullptr);
  const QPoint empty(700, 700);  // the table, below every card
  const std::vector<std::function<void()>> stoppers = {
      [&] { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, empty); },
      [&] { Key(Qt::Key_Escape); },
      [&] { Key(Qt::Key_Shift); },
  };
  for (size_t i = 0; i < stoppers.size(); ++i) {
    const uint64_t history = form->TheGame->Steps.Changes();
    playOut->trigger();
    // Stopped once it has played a step.
    WaitUntil([&] { return form->TheGame->Steps.Changes() != history; });
    stoppers[i]();
    QApplication::processEvents();
    EXPECT_FALSE(form->Hints->Busy()) << i;
    EXPECT_EQ(form->Bemerkung->Caption, words) << i;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(form->Bemerkung->Caption, "") << i;
  }
}

}  // namespace
