// The real main window under Qt's offscreen platform: painting at the table's pixel positions and moves by mouse.
#include "app/MainWindow.h"
#include "dialogs/BuiltinTexts.h"
#include "dialogs/MischDialog.h"
#include "dialogs/StatistikDialog.h"
#include "dialogs/TextWindowDialog.h"
#include "platform/German.h"
#include "platform/PictureCache.h"
#include "platform/Style.h"
#include "tests/WindowSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct WindowFixture : ProgramFixture {
  void SetUp() override { StartProgram(QSize(1100, 760)); }

  // What a picture control shows, in the screen's pixel format.
  static QImage Pixels(const vcl::TImage* c) {
    return vcl::PictureCache::Pixels(c->Picture).convertToFormat(QImage::Format_RGB32);
  }
  static QImage File(const std::string& name) {
    return vcl::PictureCache::Load(name).convertToFormat(QImage::Format_RGB32);
  }
  void Click(int x, int y) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(x, y)); }
  // "&Mische" from the menu, with the dialog confirming game n.
  void DealFromTheMenu(int32_t n) {
    windows.ConfirmGame(n);
    Action("&Mische")->trigger();
  }
};

TEST_F(WindowFixture, TitleScreenIsPaintedAtTheTablePositions) {
  EXPECT_EQ(window->windowTitle(), "Tarmelune");
  const QImage shot = Shot();
  EXPECT_EQ(shot.pixel(700, 700), qRgb(0, 128, 0));  // bare table
  // Cards[13], the King of clubs, lies above every card at 224, 132; only the title picture covers its right part.
  TCard* king = form->Cards[13];
  ASSERT_EQ(king->Left, 224);
  ASSERT_EQ(king->Top, 132);
  EXPECT_EQ(shot.copy(224, 132, 16, 96), File("set/c13.bmp").copy(0, 0, 16, 96));
  // The title picture: the left strips of the Ace to 4 of diamonds.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(shot.copy(240 + 16 * i, 120, 16, 96), File("set/d" + std::to_string(i + 1) + ".bmp").copy(0, 0, 16, 96));
  // The stock sprite shows the back at the stock's place; the upper title row covers its lowest eight rows.
  EXPECT_EQ(shot.copy(896, 32, 71, 88), File("set/back.bmp").copy(0, 0, 71, 88));
  // The menu carries the captions and the start states.
  ASSERT_NE(Action("&zurücknehmen"), nullptr);
  EXPECT_FALSE(Action("&zurücknehmen")->isEnabled());
  EXPECT_EQ(Action("&zurücknehmen")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_FALSE(Action("&Statistik")->isEnabled());
  EXPECT_TRUE(Action("&Lösungsweg in File speichern")->isEnabled());
  Action("&erweiterte Züge")->trigger();
  EXPECT_TRUE(form->erweitert->Checked);
  EXPECT_TRUE(Action("&erweiterte Züge")->isChecked());
  EXPECT_FALSE(Action("nach Namen fragen")->isChecked());
}

TEST_F(WindowFixture, DealAndMoveByTwoClicksAtCardPixels) {
  DealFromTheMenu(17);
  ASSERT_EQ(window->windowTitle(), "Tarmelune 17");
  Table& t = form->Tab;

  // Find a legal move: the last card of a column onto a column whose last card is one rank higher.
  int32_t from = 0, to = 0;
  for (int32_t a = 1; a <= 10 && !from; ++a)
    for (int32_t b = 1; b <= 10 && !from; ++b)
      if (a != b && form->Cards[t.ColumnTop[b]]->Rank == form->Cards[t.ColumnTop[a]]->Rank + 1) from = a, to = b;
  ASSERT_NE(from, 0) << "game 17 offers a move of a last card";
  const int32_t card = t.ColumnTop[from];
  const int32_t target = t.ColumnTop[to];

  TCard* sprite = form->Cards[card];
  Click(sprite->Left + 35, sprite->Top + 60);
  ASSERT_EQ(form->TheGame->Taken.SelectedCard, card);
  // Drawn marked: only black and white remain.
  const QImage marked = Shot().copy(sprite->Left, sprite->Top, 71, 96);
  for (int y = 0; y < 96; y += 5)
    for (int x = 0; x < 71; x += 5) {
      const QRgb p = marked.pixel(x, y);
      ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
    }

  TCard* onto = form->Cards[target];
  Click(onto->Left + 35, onto->Top + 60);
  EXPECT_EQ(form->TheGame->Taken.SelectedCard, 0);
  EXPECT_EQ(t.CardPos[card], (CellPos{6, to}));
  EXPECT_EQ(sprite->Left, form->Geo.ColumnX(to));
  EXPECT_EQ(sprite->Top, form->Geo.RowY(6));
  EXPECT_EQ(form->TheGame->Current.MoveCount, 1);
  EXPECT_EQ(form->Zugzahllabel->Caption, "1");
  EXPECT_TRUE(Action("&zurücknehmen")->isEnabled());
  EXPECT_EQ(Shot().copy(sprite->Left, sprite->Top, 71, 96), Pixels(sprite));

  // Taken back by F1 and made again by Shift+F1, the item of which follows "&zurücknehmen" and is enabled only
  // while there is a step to make again.
  QAction* redo = Action("&wiederholen");
  ASSERT_NE(redo, nullptr);
  EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
  QList<QAction*> zug;
  for (QAction* top : window->menuBar()->actions())
    if (top->menu() && top->menu()->actions().contains(redo)) zug = top->menu()->actions();
  ASSERT_GE(zug.indexOf(Action("&zurücknehmen")), 0);
  EXPECT_EQ(zug.indexOf(redo), zug.indexOf(Action("&zurücknehmen")) + 1);
  EXPECT_FALSE(redo->isEnabled());
  QTest::keyClick(window, Qt::Key_F1);
  EXPECT_EQ(t.CardPos[card].Col, from);
  EXPECT_TRUE(redo->isEnabled());
  QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(t.CardPos[card], (CellPos{6, to}));
  EXPECT_EQ(form->TheGame->Current.MoveCount, 2);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(Shot().copy(sprite->Left, sprite->Top, 71, 96), Pixels(sprite));
}

// A long column fans out and folds back on screen, in both layouts, at the cells' pixel positions.
TEST_F(WindowFixture, LongColumnFansAndFoldsBackOnScreen) {
  DealFromTheMenu(3);
  Table& t = form->Tab;
  // Column 3 grows to 20 cards from the stock: the twentieth opens its fan.
  auto grow = [&](int32_t col, int32_t rows) {
    while (t.NextRow(col) <= rows) {
      ASSERT_LE(t.StockNext, 104);
      t.PutCard(t.StockNext++, t.NextRow(col), col);
    }
  };
  for (int narrow = 0; narrow < 2; ++narrow) {
    SCOPED_TRACE(narrow);
    if (narrow) Action("e&nge Auslage")->trigger();
    grow(3, 20);
    window->View()->Refresh();
    QApplication::processEvents();
    ASSERT_TRUE(t.ColumnFan[3].Fanned);
    const int32_t fanCard = t.Grid[20][3];
    TCard* sprite = form->Cards[fanCard];
    EXPECT_EQ(sprite->Left, form->Geo.ColumnX(3) + 16);
    EXPECT_EQ(sprite->Top, form->Geo.RowY(19));
    QImage shot = Shot();
    if (const QByteArray dir = qgetenv("TARMELUNE_SHOT_DIR"); !dir.isEmpty())
      shot.save(QString(dir) + (narrow ? "/fan-narrow.png" : "/fan-normal.png"));
    // The fan card is on top: its whole face shows at its place.
    EXPECT_EQ(shot.copy(sprite->Left, sprite->Top, 71, 96), Pixels(sprite));

    // Taking the fan card and the pivot folds the column back: it is no longer fanned, the thresholds return.
    t.TakeCard(20, 3);
    t.CardPos[fanCard] = CellPos{0, 0};
    sprite->Visible = false;
    const int32_t pivot = t.Grid[19][3];
    t.TakeCard(19, 3);
    t.CardPos[pivot] = CellPos{0, 0};
    form->Cards[pivot]->Visible = false;
    EXPECT_FALSE(t.ColumnFan[3].Fanned);
    for (int32_t c = 1; c <= 10; ++c) EXPECT_EQ(t.ColumnFan[c].FanRow, 19);
    window->View()->Refresh();
    QApplication::processEvents();
    const int32_t last = t.Grid[18][3];
    EXPECT_EQ(Shot().copy(form->Geo.ColumnX(3), form->Geo.RowY(18), 71, 96), Pixels(form->Cards[last]));
    // Back to the stock for the next round: the cards taken are simply left hidden.
  }
}

// Collects the areas the view repaints.
struct PaintedAreas : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// A run dragged by real mouse events: each step repaints just where its cards were and are, leaves no trail,
// lands on a fitting column, and a release outside the window still ends the next drag.
TEST_F(WindowFixture, RunDraggedByTheMouseLandsOnAFittingColumn) {
  DealFromTheMenu(17);
  Table& t = form->Tab;
  // Column 1 ends in the run s7 s6; column 2 ends in an Eight, so the run fits there.
  auto setFace = [&](int32_t card, const char* name) { t.SetFace(card, FaceValue(name)); };
  const int32_t head = t.Grid[4][1], tail = t.Grid[5][1];
  setFace(head, "s7");
  setFace(tail, "s6");
  setFace(t.Grid[5][2], "h8");
  window->View()->Refresh();
  QApplication::processEvents();

  QWindow* w = window->windowHandle();
  auto at = [&](int x, int y) { return Viewport()->mapTo(window, QPoint(x, y)); };
  PaintedAreas areas;
  Viewport()->installEventFilter(&areas);
  auto rects = [&] {
    QRegion r;
    for (int32_t card : {head, tail}) r += QRect(form->Cards[card]->Left, form->Cards[card]->Top, 71, 96);
    return r;
  };

  const QPoint press(form->Cards[head]->Left + 30, form->Cards[head]->Top + 12);
  QTest::mousePress(w, Qt::LeftButton, {}, at(press.x(), press.y()));
  ASSERT_EQ(form->TheGame->Taken.SelectedCard, head);
  EXPECT_EQ(QWidget::mouseGrabber(), Viewport()) << "the pending drag holds the mouse";

  // Steps of 40 pixels towards the Eight of column 2.
  const QPoint target(form->Cards[t.Grid[5][2]]->Left + 30, form->Cards[t.Grid[5][2]]->Top + 40);
  for (int step = 1; step <= 4; ++step) {
    const QPoint p = press + (target - press) * step / 4;
    const QRegion before = rects();
    areas.painted = QRegion();
    QTest::mouseMove(w, at(p.x(), p.y()));
    WaitUntil([&] { return !areas.painted.isEmpty(); });
    QApplication::processEvents();
    EXPECT_EQ(form->Cards[head]->Left, p.x() - 30);
    EXPECT_EQ(form->Cards[head]->Top, p.y() - 12);
    const QRegion expected = before + rects();
    EXPECT_EQ(areas.painted, expected) << "step " << step;
    // What is on screen is what a full paint of the table gives: no stale card image is left behind.
    QImage fresh(Viewport()->size(), QImage::Format_RGB32);
    fresh.fill(QColor(0, 128, 0));
    {
      QPainter p(&fresh);
      vcl::PaintForm(p, *form);
    }
    EXPECT_EQ(Shot(), fresh) << "step " << step;
  }
  EXPECT_FALSE(form->Cards[head]->Marked) << "plain over a column that takes the run";
  QTest::mouseRelease(w, Qt::LeftButton, {}, at(target.x(), target.y()));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(t.CardPos[head], (CellPos{6, 2}));
  EXPECT_EQ(t.CardPos[tail], (CellPos{7, 2}));
  EXPECT_EQ(form->Cards[head]->Left, form->Geo.ColumnX(2));
  EXPECT_EQ(form->Cards[tail]->Top, form->Geo.RowY(7));
  EXPECT_EQ(form->TheGame->Current.MoveCount, 1);
  EXPECT_EQ(form->TheGame->Taken.SelectedCard, 0);

  // Dragged out of the window and let go there: the release still reaches the drag, and the run goes home.
  const QPoint again(form->Cards[head]->Left + 30, form->Cards[head]->Top + 12);
  QTest::mousePress(w, Qt::LeftButton, {}, at(again.x(), again.y()));
  QTest::mouseMove(w, at(again.x() + 200, again.y() + 200));
  ASSERT_TRUE(form->TheGame->Drag.DragMoved);
  const QPoint outside(window->width() + 50, window->height() + 50);
  QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
  EXPECT_FALSE(form->Dragging());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(form->TheGame->Taken.SelectedCard, 0);
  EXPECT_EQ(t.CardPos[head], (CellPos{6, 2}));
  EXPECT_EQ(form->Cards[head]->Top, form->Geo.RowY(6));
  EXPECT_EQ(sound.played.back(), "bell");
  Viewport()->removeEventFilter(&areas);
}

TEST_F(WindowFixture, QtsOwnTextsAreGerman) {
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "Speichern");
  EXPECT_EQ(Action("&Speichern")->shortcut().toString(QKeySequence::NativeText), "Strg+S");
  EXPECT_EQ(Action("&Laden")->shortcut().toString(QKeySequence::NativeText), "Strg+L");
  EXPECT_EQ(Action("&zurücknehmen")->shortcut().toString(QKeySequence::NativeText), "F1");
  EXPECT_EQ(QLocale().language(), QLocale::German);
}

TEST_F(WindowFixture, OkButtonsShowACheckMark) {
  // Green strokes, where the toolkit's own OK glyph is a return arrow; the Info panel and every box use it.
  const QImage glyph = QApplication::style()
                           ->standardIcon(QStyle::SP_DialogOkButton)
                           .pixmap(16, 16)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  int green = 0, other = 0;
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x) {
      const QRgb p = glyph.pixel(x, y);
      if (qAlpha(p) < 128) continue;
      (qGreen(p) > 2 * qRed(p) && qGreen(p) > 2 * qBlue(p) ? green : other)++;
    }
  EXPECT_GE(green, 12);
  EXPECT_EQ(other, 0);
}

TEST_F(WindowFixture, EnterPressesTheInfoPanelsOkWhereverTheKeyboardFocusIs) {
  // The table itself, the menu bar after Alt and Escape, and no widget at all.
  for (QWidget* focus : {static_cast<QWidget*>(window->View()), static_cast<QWidget*>(window->menuBar()),
                         static_cast<QWidget*>(nullptr)}) {
    Action("&Info")->trigger();
    ASSERT_TRUE(form->Info->Visible);
    if (focus)
      focus->setFocus();
    else if (QApplication::focusWidget())
      QApplication::focusWidget()->clearFocus();
    QTest::keyClick(focus ? focus : window, Qt::Key_Return);
    EXPECT_FALSE(form->Info->Visible) << (focus ? focus->metaObject()->className() : "no focus");
    EXPECT_EQ(sound.played.back(), "window-minimized");
  }
  // Without the panel, Enter on the table does nothing.
  sound.played.clear();
  QTest::keyClick(window->View(), Qt::Key_Return);
  EXPECT_TRUE(sound.played.empty());
}

// Runs show() and hands the modal box that opens meanwhile to handle(), once.
template <class Handle, class Show>
void WithBox(Handle&& handle, Show&& show) {
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    handle(dialog);
  });
  poll.start(10);
  show();
}

// Opens a box through the program's window services and reads it while it is shown.
struct OpenBox {
  QString title;
  QStringList buttons;
  int width = 0;
};

template <class Show>
OpenBox ReadBox(Show&& show) {
  OpenBox box;
  WithBox(
      [&box](QDialog* dialog) {
        box.title = dialog->windowTitle();
        for (const QPushButton* b : dialog->findChildren<QPushButton*>()) box.buttons << b->text().remove('&');
        box.width = dialog->width();
        dialog->reject();
      },
      show);
  return box;
}

TEST_F(WindowFixture, MessageAndInputBoxesAreGermanAndWideEnoughForTheirTitles) {
  QtWindows boxes;
  boxes.parent = window;
  QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  titleFont.setBold(true);
  // Room for the title beside the window icon and the title bar's buttons.
  auto wideEnough = [&](const OpenBox& b) {
    return b.width >= QFontMetrics(titleFont).horizontalAdvance(b.title) + 100;
  };

  const OpenBox name = ReadBox([&] { EXPECT_EQ(boxes.InputBox("Neuer Rekord", "Name eingeben:", ""), ""); });
  EXPECT_EQ(name.title, "Neuer Rekord");
  EXPECT_TRUE(name.buttons.contains("OK") && name.buttons.contains("Abbrechen"))
      << name.buttons.join(",").toStdString();
  EXPECT_TRUE(wideEnough(name)) << name.width;

  const OpenBox info = ReadBox([&] { boxes.InfoBox("Neuer Rekord"); });
  EXPECT_EQ(info.title, "Tarmelune");
  EXPECT_EQ(info.buttons, QStringList{"OK"});
  EXPECT_TRUE(wideEnough(info)) << info.width;
}

// One object of a window as a screen reader reads it: its role, its name and its text.
struct Readable {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString text;
};

void ReadTree(QAccessibleInterface* iface, std::vector<Readable>& out, int depth = 0) {
  if (!iface || !iface->isValid() || depth > 30) return;
  Readable r{iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Value)};
  // A text view gives its line and paragraph breaks as the document keeps them.
  if (QAccessibleTextInterface* t = iface->textInterface())
    r.text =
        t->text(0, t->characterCount()).replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
  out.push_back(r);
  for (int i = 0; i < iface->childCount(); ++i) ReadTree(iface->child(i), out, depth + 1);
}

// Every object of the modal window that opens while show() runs, read as it is shown; the window is then closed.
template <class Show>
std::vector<Readable> ReadWindow(Show&& show) {
  std::vector<Readable> tree;
  WithBox(
      [&tree](QDialog* dialog) {
        ReadTree(QAccessible::queryAccessibleInterface(dialog), tree);
        dialog->reject();
      },
      show);
  return tree;
}

// The dialogs tell a screen reader what they show: the fields by name, the figures and texts as text.
TEST_F(WindowFixture, DialogsAreReadableByAScreenReader) {
  QtWindows boxes;
  boxes.parent = window;
  TMisch misch(form->TheGame->Current.GameNumber);
  misch.Spielnummer.SetValue(4711);
  // A table in which only 20064 is lost, and the dialog that tells the typed number's verdict from it.
  std::string table = "# winnable 65535, lost 1, unknown 0, not solved yet 0\n";
  for (int32_t start = -32768; start < 32768; start += 64) {
    std::string row(64, 'w');
    if (start <= 20064 && 20064 < start + 64) row[static_cast<size_t>(20064 - start)] = 'l';
    table += std::to_string(start) + " " + row + "\n";
  }
  const std::optional<tarmelune::solver::VerdictTable> verdicts = tarmelune::solver::VerdictTable::Parse(table);
  ASSERT_TRUE(verdicts);
  TMisch told(form->TheGame->Current.GameNumber);
  told.Spielnummer.SetValue(20064);
  told.Verdicts = &*verdicts;
  TStatistik statistik;
  Statistics stats;
  stats.Wins = 3;
  stats.Losses = 1;
  stats.BestGames[1] = {95, "Nr -17  15.12.2026 14:05 - Anna"};
  stats.BestGames[2] = {120, "Nr 6  15.12.2026 14:05"};
  stats.LongGames[1] = {300, "Nr 8  15.12.2026 14:05"};
  stats.BestMark = 2;
  const TTextWindow help("Tarmelune Hilfe!", 11, 69, 812, 500, 16, BuiltinHelpText());
  const QString helpText = help.Content().toPlainText();
  ASSERT_GT(helpText.size(), 100);

  struct Expected {
    QAccessible::Role role;
    QString name;
    QString text;  // contained in the object's text
  };
  const struct {
    const char* what;
    std::function<void()> show;
    std::vector<Expected> objects;
  } cases[] = {
      {"game number", [&] { ShowMischModal(misch, window); }, {{QAccessible::EditableText, "Spielnummer", "4711"}}},
      {"game number with its verdict",
       [&] { ShowMischModal(told, window); },
       {{QAccessible::EditableText, "Spielnummer", "20064"}, {QAccessible::StaticText, "nicht zu gewinnen", ""}}},
      {"record name",
       [&] { boxes.InputBox("Neuer Rekord", "Name eingeben:", "Eva"); },
       {{QAccessible::EditableText, "Name eingeben:", "Eva"}}},
      {"statistics",
       [&] { ShowStatistikModal(statistik, stats, window); },
       {{QAccessible::StaticText, "3 Spiele gewonnen", ""},
        {QAccessible::StaticText, "( 75 % )", ""},
        {QAccessible::StaticText, "1 Spiele verloren", ""},
        {QAccessible::StaticText, "( 25 % )", ""},
        {QAccessible::StaticText, "1. 95 Züge: Nr -17  15.12.2026 14:05 - Anna", ""},
        {QAccessible::StaticText, "2. 120 Züge: Nr 6  15.12.2026 14:05", ""},
        {QAccessible::StaticText, "...", ""},
        {QAccessible::StaticText, "-1. 300 Züge: Nr 8  15.12.2026 14:05", ""}}},
      {"help text",
       [&] { ShowTextWindowModal(help, window); },
       {{QAccessible::EditableText, "Tarmelune Hilfe!", helpText}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Readable> tree = ReadWindow(c.show);
    std::string read;
    for (const Readable& r : tree)
      read += std::to_string(r.role) + " \"" + r.name.toStdString() + "\" \"" + r.text.left(60).toStdString() + "\"\n";
    for (const Expected& e : c.objects) {
      const bool found = std::any_of(tree.begin(), tree.end(), [&e](const Readable& r) {
        return r.role == e.role && r.name == e.name && r.text.contains(e.text);
      });
      EXPECT_TRUE(found) << "no object \"" << e.name.toStdString() << "\" of role " << e.role << " holding \""
                         << e.text.left(60).toStdString() << "\" in:\n"
                         << read;
    }
  }
}

// Clicks the button with the given text in the box that opens while show() runs; returns the box's buttons.
template <class Show>
QStringList PressInBox(const QString& press, Show&& show) {
  QStringList buttons;
  WithBox(
      [&](QDialog* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
          buttons << b->text();
          if (b->text() == press) b->click();
        }
      },
      show);
  return buttons;
}

TEST_F(WindowFixture, AFailedSaveAtTheCloseOffersToTryAgainOrToEnd) {
  QtWindows boxes;
  boxes.parent = window;
  for (const bool again : {true, false}) {
    bool answer = !again;
    const QStringList buttons = PressInBox(again ? "&Wiederholen" : "&Ohne Speichern beenden", [&] {
      answer = boxes.RetrySave("Das Spiel konnte nicht gespeichert werden: Der Datenträger ist voll.");
    });
    EXPECT_EQ(buttons, (QStringList{"&Wiederholen", "&Ohne Speichern beenden"}));
    EXPECT_EQ(answer, again);
  }
}

// The save dialogs replace a chosen file as every save does, without a question; the open dialog has none.
TEST_F(WindowFixture, SaveDialogsAskNoQuestionBeforeReplacingAFile) {
  QtWindows boxes;
  boxes.parent = window;
  const FileDialogRequest request{"", "Tarmelune|*.dat", "dat", "tarmelune.dat", false};
  for (const bool save : {true, false}) {
    int seen = 0;
    bool asksFirst = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll.stop();
      ++seen;
      asksFirst = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      dialog->reject();
    });
    poll.start(10);
    EXPECT_EQ(save ? boxes.SaveFileName(request) : boxes.OpenFileName(request), std::nullopt);
    EXPECT_EQ(seen, 1);
    if (save) {
      EXPECT_FALSE(asksFirst);
    }
  }
}

// The real statistics window, grabbed while it is open and then closed, as the player would close it.
struct StatsWindows : FakeWindows {
  const Statistics* stats = nullptr;
  TStatistik model;
  QImage shot;
  int shown = 0;
  void ShowStatistik() override {
    ++shown;
    QTimer::singleShot(0, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (const QByteArray dir = qgetenv("TARMELUNE_SHOT_DIR"); !dir.isEmpty()) {
        // The screen shows the window once the display has exposed it and it has painted itself.
        WaitUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); });
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString(dir) + "/statistik-screen.png");
        shot.save(QString(dir) + "/statistik-window.png");
      }
      w->close();
    });
    ShowStatistikModal(model, *stats, nullptr);
  }
};

// Counts the pixels inside a band of the window whose colour is near the given one (text is antialiased).
int CountColour(const QImage& img, QRect band, QRgb colour) {
  int n = 0;
  band = band.intersected(img.rect());
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x) {
      const QRgb p = img.pixel(x, y);
      n += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
           std::abs(qBlue(p) - qBlue(colour)) < 60;
    }
  return n;
}

TEST(StatisticsWindow, BookedWinsAndLossesShowWithTheirColours) {
  StatsWindows windows;
  FakeClock clock;
  FakeSound sound;
  TTarmelune form(windows, clock, sound);
  form.FormCreate();
  Game& g = *form.TheGame;
  windows.stats = &g.Stats;
  auto deal = [&](int32_t n) {
    windows.ConfirmGame(n);
    g.Mische();
  };
  // A loss, then wins of 120, 95 and 300 moves, the last two with a name typed in.
  deal(5);
  deal(6);
  g.Current.MoveCount = 120;
  g.GameWon();
  form.nachnamenfragen->Click();
  windows.typedNames = {"Anna", "Bert"};
  deal(-17);
  g.Current.MoveCount = 95;
  g.GameWon();
  deal(8);
  g.Current.MoveCount = 300;
  g.GameWon();
  ASSERT_EQ(windows.shown, 3);
  EXPECT_EQ(g.Stats.Wins, 3);
  EXPECT_EQ(g.Stats.Losses, 1);
  EXPECT_EQ(g.Stats.BestGames[1].Text, "Nr -17  15.12.2026 14:05 - Anna");

  const QImage& img = windows.shot;
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(674, 740));
  const QRgb green = qRgb(0, 128, 0), yellow = qRgb(255, 255, 0), red = qRgb(255, 0, 0);
  EXPECT_EQ(img.pixel(5, 5), green);
  EXPECT_GT(CountColour(img, QRect(40, 24, 361, 49), yellow), 100);   // "3 Spiele gewonnen"
  EXPECT_GT(CountColour(img, QRect(88, 80, 177, 33), yellow), 50);    // " ( 75 % )"
  EXPECT_GT(CountColour(img, QRect(40, 144, 361, 49), yellow), 100);  // "1 Spiele verloren"
  // The count panels centre their captions in their height.
  for (const QRect panel : {QRect(40, 24, 361, 49), QRect(88, 80, 177, 33), QRect(40, 144, 361, 49)}) {
    int top = -1, bottom = -1;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
      if (CountColour(img, QRect(panel.left(), y, panel.width(), 1), yellow) > 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, panel.center().y(), 3.0) << "panel at top " << panel.top();
  }
  // The latest win (300 moves) is third of the short games and first of the long ones: lines 3 and 16 are red.
  for (int line = 1; line <= 16; ++line) {
    const int top = int(288 + std::nearbyint((line - 1) * 1.2 * 16));
    const QRect band(72, top + 2, 500, 10);
    const bool empty = line > 3 && line < 14 && line != 11;
    const bool isRed = line == 3 || line == 16;
    EXPECT_EQ(CountColour(img, band, red) > 2, isRed) << "line " << line;
    EXPECT_EQ(CountColour(img, band, yellow) > 2, !empty && !isRed) << "line " << line;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The window tests run without a display unless one is asked for, and keep the window's settings to themselves.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  UseGerman();  // as the program does
  InstallOkGlyph();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

// F2 asks the solver in its own thread: the busy cursor shows while it runs, and its answer selects the run of the
// next step in the window, with the hint in the remark line.
TEST_F(WindowFixture, HintFromTheMenuSelectsTheNextRun) {
  DealFromTheMenu(17);
  // Bounded by positions, not by processor time, so that a slow machine finds the same line.
  form->Hints->Seconds = 0;
  form->Hints->Nodes = 2'000'000;
  QAction* tipp = Action("&Tipp");
  ASSERT_NE(tipp, nullptr);
  EXPECT_EQ(tipp->shortcut(), QKeySequence("F2"));
  EXPECT_EQ(Action("Lösung &vorspielen")->shortcut(), QKeySequence("F3"));
  tipp->trigger();
  EXPECT_TRUE(form->Hints->Busy());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  WaitUntil([this] { return !form->Hints->Busy(); });
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_GT(form->TheGame->Taken.SelectedCard, 0);
  EXPECT_EQ(form->Bemerkung->Caption.rfind("Tipp: auf Spalte ", 0), 0u) << form->Bemerkung->Caption;
}

// The window's searches, run by the window's own runner, except that an answer found before the search is cancelled
// is held back until then: however fast the machine, a search is still running when the test presses. Counts the
// answers the runner has taken back to the window's thread, dropped or not.
class HeldSearches : public QObject, public hint::Runner {
 public:
  HeldSearches(TTarmelune& form, QtSolverRunner& runner) : form_(form), runner_(runner) {
    runner_.installEventFilter(this);
    form_.SetSolverRunner(this);
  }
  ~HeldSearches() override {
    form_.SetSolverRunner(&runner_);
    runner_.removeEventFilter(this);
  }
  void Run(Job job, Done done) override {
    runner_.Run(
        [job = std::move(job)](const std::atomic<bool>& cancel) {
          const hint::Answer answer = job(cancel);
          while (!cancel) QThread::msleep(1);
          return answer;
        },
        std::move(done));
  }
  void Cancel() override { runner_.Cancel(); }
  int handedBack = 0;

 protected:
  // The runner hands an answer back as a queued call to itself; once the call is delivered, the answer is used or
  // dropped.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MetaCall) ++handedBack;
    return false;
  }

 private:
  TTarmelune& form_;
  QtSolverRunner& runner_;
};

// While a search runs the window goes on handling its events; a press anywhere cancels the search cleanly: the
// cursor is restored at once, the table stays as it was, and the answer, when the thread returns, is dropped.
TEST_F(WindowFixture, APressCancelsARunningSearch) {
  DealFromTheMenu(5150);  // a deal that takes the solver long
  form->Hints->Seconds = 10;
  HeldSearches searches(*form, program->solver);
  const std::string remark = form->Bemerkung->Caption;
  Action("&Tipp")->trigger();
  ASSERT_TRUE(form->Hints->Busy());
  bool ticked = false;
  QTimer::singleShot(30, [&ticked] { ticked = true; });
  WaitUntil([&ticked] { return ticked; });  // the window handles its events meanwhile
  ASSERT_TRUE(form->Hints->Busy()) << "the search ended before the press";

  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(700, 700));  // the bare table
  EXPECT_FALSE(form->Hints->Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  WaitUntil([&searches] { return searches.handedBack == 1; });
  EXPECT_EQ(form->TheGame->Taken.SelectedCard, 0);
  EXPECT_EQ(form->Bemerkung->Caption, remark) << "no hint arrived";
  EXPECT_EQ(form->TheGame->Current.MoveCount, 0);
}

}  // namespace

namespace {

// "&Gewinnbarkeit anzeigen" checks the table beside the window, without the busy cursor, and tells the words in
// the line under the foundation; the tick is kept in the window's settings for the next start, and the game file
// does not know it.
TEST_F(WindowFixture, TheWinnabilityOptionChecksBesideTheWindowAndIsKeptInTheSettings) {
  ScratchDir dir;
  DealFromTheMenu(17);
  ASSERT_TRUE(form->TheGame->SaveGame("plain.dat", true));
  form->Outlook->Seconds = 0;
  form->Outlook->Nodes = 2'000'000;
  QAction* option = Action("&Gewinnbarkeit anzeigen");
  ASSERT_NE(option, nullptr);
  option->trigger();
  EXPECT_TRUE(option->isChecked());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the check is no wait";
  WaitUntil([this] { return form->Gewinnbarkeit->Caption == "gewinnbar"; });
  EXPECT_TRUE(form->Gewinnbarkeit->Visible);
  ASSERT_TRUE(form->TheGame->SaveGame("ticked.dat", true));
  std::ifstream a("plain.dat", std::ios::binary), b("ticked.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  EXPECT_TRUE(WindowSetting(OutlookKey, {}).toBool());

  program.reset();
  StartProgram();
  EXPECT_TRUE(form->Gewinnbar1->Checked);
  form->Outlook->Seconds = 0;
  form->Outlook->Nodes = 2'000'000;
  DealFromTheMenu(20064);
  WaitUntil([this] { return form->Gewinnbarkeit->Caption == "nicht mehr gewinnbar"; });
  Action("&Gewinnbarkeit anzeigen")->trigger();
  EXPECT_FALSE(form->Gewinnbarkeit->Visible);
  EXPECT_FALSE(WindowSetting(OutlookKey, {}).toBool());
}

}  // namespace
