// The real main window under Qt's offscreen platform: painting at the table's pixel positions and moves by mouse.
#include "TestSupport.h"
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>

namespace {

struct WindowFixture : ::testing::Test {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  std::unique_ptr<TTarmelune> form;
  std::unique_ptr<vcl::QtTimerBackend> timer;
  std::unique_ptr<MainWindow> window;

  void SetUp() override {
    vcl::InstallLabelMetrics();
    form = std::make_unique<TTarmelune>(windows, clock, sound);
    timer = std::make_unique<vcl::QtTimerBackend>(form->Timer1, nullptr);
    form->Timer1.SetBackend(timer.get());
    form->FormCreate();
    window = std::make_unique<MainWindow>(*form, windows);
    window->resize(1100, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { form->Timer1.SetBackend(nullptr); }

  QWidget* Viewport() { return window->View()->viewport(); }
  QImage Shot() { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QAction* Action(const QString& text) {
    for (QAction* top : window->menuBar()->actions())
      for (QAction* a : top->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
  }
  void Click(int x, int y) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(x, y)); }
};

TEST_F(WindowFixture, TitleScreenIsPaintedAtTheTablePositions) {
  EXPECT_EQ(window->windowTitle(), "Tarmelune");
  const QImage shot = Shot();
  EXPECT_EQ(shot.pixel(700, 700), qRgb(0, 128, 0));  // bare table
  // Cards[13], the King of clubs, lies above every card at 224, 132; only the title picture covers its right part.
  TCard* king = form->Cards[13];
  ASSERT_EQ(king->Left, 224);
  ASSERT_EQ(king->Top, 132);
  EXPECT_EQ(shot.copy(224, 132, 16, 96), king->Picture.copy(0, 0, 16, 96));
  EXPECT_EQ(shot.copy(240, 120, 64, 96), form->Image1->Picture);
  // The stock sprite shows the back at the stock's place; the upper title row covers its lowest eight rows.
  EXPECT_EQ(shot.copy(896, 32, 71, 88), form->Kartenstapel->Picture.copy(0, 0, 71, 88));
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
  windows.misch = [](TMisch& d) {
    d.FormActivate();
    d.Spielnummer.SetValue(17);
    d.OKBtnClick();
    return vcl::TModalResult::mrOk;
  };
  Action("&Mische")->trigger();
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
  ASSERT_EQ(form->G->SelectedCard, card);
  // Drawn marked: only black and white remain.
  const QImage marked = Shot().copy(sprite->Left, sprite->Top, 71, 96);
  for (int y = 0; y < 96; y += 5)
    for (int x = 0; x < 71; x += 5) {
      const QRgb p = marked.pixel(x, y);
      ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
    }

  TCard* onto = form->Cards[target];
  Click(onto->Left + 35, onto->Top + 60);
  EXPECT_EQ(form->G->SelectedCard, 0);
  EXPECT_EQ(t.CardPos[card], (CellPos{6, to}));
  EXPECT_EQ(sprite->Left, form->Geo.ColumnX(to));
  EXPECT_EQ(sprite->Top, form->Geo.RowY(6));
  EXPECT_EQ(form->G->MoveCount, 1);
  EXPECT_EQ(form->Zugzahllabel->Caption, "1");
  EXPECT_TRUE(Action("&zurücknehmen")->isEnabled());
  EXPECT_EQ(Shot().copy(sprite->Left, sprite->Top, 71, 96), sprite->Picture);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
