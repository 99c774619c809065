// The table fitted to the window: pointer positions mapped back to model pixels at several scales and both layouts,
// the unticked picture unchanged, the option kept in the window's settings, and sharp cards at twice the size.
#include "app/MainWindow.h"
#include "platform/PictureCache.h"
#include "tests/WindowSupport.h"
#include "tools/cardgen/CardSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

struct FitFixture : ProgramFixture {
  void SetUp() override {
    QFile::remove(WindowSettingsFile());
    StartProgram();
  }
  void TearDown() override {
    program.reset();
    QFile::remove(WindowSettingsFile());
    vcl::PictureCache::SetDrawer(nullptr);
  }
  vcl::FormView* View() { return window->View(); }
  // Gives the table this much room: the window is resized until its viewport has the size.
  void Room(QSize size) {
    for (int i = 0; i < 3 && Viewport()->size() != size; ++i) {
      window->resize(window->size() + size - Viewport()->size());
      QApplication::processEvents();
    }
    ASSERT_EQ(Viewport()->size(), size);
  }
  // The widget pixel whose middle lies nearest the middle of a model pixel (inside it when the scale is 1 or more).
  QPoint At(int x, int y) {
    const vcl::ViewScale& s = View()->Scale();
    return QPoint(int(std::lround((x + 0.5) * s.Scale + s.Offset.x() - 0.5)),
                  int(std::lround((y + 0.5) * s.Scale + s.Offset.y() - 0.5)));
  }
  void Deal(int32_t n) {
    windows.ConfirmGame(n);
    form->Mische1->Click();
    View()->Refresh();
  }
  // A last card that fits onto another column's last card: its column and the target's.
  std::pair<int32_t, int32_t> AMoveOfALastCard() {
    Table& t = form->Tab;
    for (int32_t a = 1; a <= 10; ++a)
      for (int32_t b = 1; b <= 10; ++b)
        if (a != b && form->Cards[t.ColumnTop[b]]->Rank == form->Cards[t.ColumnTop[a]]->Rank + 1) return {a, b};
    return {0, 0};
  }
};

// At every scale and in both layouts, a click lands on the card under the pointer and a drag drops on the column
// under it, as unscaled at the same model pixels.
TEST_F(FitFixture, PointerPositionsMapBackToModelPixels) {
  form->anpassen1->Click();
  ASSERT_TRUE(View()->FitToWindow());
  const QSize rooms[] = {{1966, 1368}, {1500, 800}, {700, 560}, {3000, 1000}};
  for (bool narrow : {false, true}) {
    if (narrow != bool(form->Geo.Narrow)) form->engeAuslage1->Click();
    for (const QSize room : rooms) {
      SCOPED_TRACE(
          QString("%1x%2 %3").arg(room.width()).arg(room.height()).arg(narrow ? "narrow" : "normal").toStdString());
      Room(room);
      const vcl::ViewScale& s = View()->Scale();
      // The table's area fills the room in one direction and is centred in the other.
      const double w = form->Geo.TableWidth() * s.Scale, h = form->Geo.TableHeight() * s.Scale;
      EXPECT_TRUE(std::abs(w - room.width()) < 1 || std::abs(h - room.height()) < 1) << w << " " << h;
      EXPECT_NEAR(s.Offset.x() * 2 + w, room.width(), 2);
      EXPECT_NEAR(s.Offset.y() * 2 + h, room.height(), 2);

      Deal(17);
      Table& t = form->Tab;
      auto [from, to] = AMoveOfALastCard();
      ASSERT_NE(from, 0);
      const int32_t card = t.ColumnTop[from];
      TCard* sprite = form->Cards[card];
      // A click on the card's last model pixel row selects it; one below it does not.
      QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(sprite->Left + 35, sprite->Top + 95));
      ASSERT_EQ(form->TheGame->Taken.SelectedCard, card);
      TCard* onto = form->Cards[t.ColumnTop[to]];
      QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(onto->Left + 70, onto->Top + 60));
      EXPECT_EQ(t.CardPos[card].Col, to);
      EXPECT_EQ(form->TheGame->Current.MoveCount, 1);

      // Taken back, then dragged by the mouse onto the same column: the card follows the pointer in model pixels.
      form->zurcknehmen1->Click();
      ASSERT_EQ(t.CardPos[card].Col, from);
      QWindow* win = window->windowHandle();
      auto on = [&](QPoint p) { return Viewport()->mapTo(window, p); };
      const QPoint press(sprite->Left + 30, sprite->Top + 12);
      const QPoint target(onto->Left + 30, onto->Top + 40);
      QTest::mousePress(win, Qt::LeftButton, {}, on(At(press.x(), press.y())));
      for (int step = 1; step <= 4; ++step) {
        const QPoint p = press + (target - press) * step / 4;
        QTest::mouseMove(win, on(At(p.x(), p.y())));
        QApplication::processEvents();
        // Drawn smaller than the model, not every model pixel is under a widget pixel.
        const int slack = s.Scale >= 1.0 ? 0 : 1;
        EXPECT_NEAR(sprite->Left, p.x() - 30, slack) << "step " << step;
        EXPECT_NEAR(sprite->Top, p.y() - 12, slack) << "step " << step;
      }
      QTest::mouseRelease(win, Qt::LeftButton, {}, on(At(target.x(), target.y())));
      EXPECT_EQ(t.CardPos[card].Col, to);
      EXPECT_EQ(sprite->Left, form->Geo.ColumnX(to));
    }
  }
}

// A press that moves less than the start distance in model pixels starts no drag, however large the table is drawn.
TEST_F(FitFixture, TheDragStartDistanceIsInModelPixels) {
  form->anpassen1->Click();
  Room({1966, 1368});
  ASSERT_NEAR(View()->Scale().Scale, 2.0, 0.01);
  Deal(17);
  TCard* sprite = form->Cards[form->Tab.ColumnTop[1]];
  const QPoint press(sprite->Left + 30, sprite->Top + 40);
  QWindow* win = window->windowHandle();
  auto on = [&](QPoint p) { return Viewport()->mapTo(window, At(p.x(), p.y())); };
  QTest::mousePress(win, Qt::LeftButton, {}, on(press));
  QTest::mouseMove(win, on(press + QPoint(4, 4)));  // 8 widget pixels, 4 model pixels
  EXPECT_FALSE(form->Dragging());
  QTest::mouseMove(win, on(press + QPoint(5, 0)));
  EXPECT_TRUE(form->Dragging());
  QTest::mouseRelease(win, Qt::LeftButton, {}, on(press + QPoint(5, 0)));
}

// Unticked, the window shows the table pixel for pixel as the plain paint of the form, before and after the option
// was ticked once; ticked, the table is drawn larger.
TEST_F(FitFixture, UntickedTheTableIsDrawnPixelForPixel) {
  Room({1100, 720});
  Deal(17);
  QApplication::processEvents();
  auto plain = [&] {
    QImage fresh(Viewport()->size(), QImage::Format_RGB32);
    fresh.fill(QColor(0, 128, 0));
    QPainter p(&fresh);
    vcl::PaintForm(p, *form);
    return fresh;
  };
  const QImage before = Shot();
  EXPECT_EQ(before, plain());
  form->anpassen1->Click();
  QApplication::processEvents();
  EXPECT_NE(Shot(), before);
  form->anpassen1->Click();
  QApplication::processEvents();
  EXPECT_TRUE(View()->Scale().Plain());
  EXPECT_EQ(Shot(), before);
}

// The tick is kept in the window's settings for the next start, and the game file does not know it.
TEST_F(FitFixture, TheOptionIsKeptInTheSettingsAndNotInTheGameFile) {
  ScratchDir dir;
  Deal(5);
  ASSERT_TRUE(form->TheGame->SaveGame("plain.dat", true));
  form->anpassen1->Click();
  ASSERT_TRUE(form->TheGame->SaveGame("fitted.dat", true));
  std::ifstream a("plain.dat", std::ios::binary), b("fitted.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  EXPECT_TRUE(WindowSetting(FitToWindowKey, {}).toBool());

  program.reset();
  StartProgram();
  EXPECT_TRUE(form->anpassen1->Checked);
  EXPECT_TRUE(View()->FitToWindow());
  form->anpassen1->Click();
  EXPECT_FALSE(WindowSetting(FitToWindowKey, {}).toBool());
}

// A settings file that is no plain file of the size the program writes (a pipe, which would hold the start for
// ever, or a file of hundreds of megabytes, read whole) is neither read nor written: the defaults hold and the
// file stays as it was.
TEST(FitSettings, ASettingsFileThatIsNoSmallPlainFileIsLeftAlone) {
  const QString name = WindowSettingsFile();
  QDir().mkpath(QFileInfo(name).path());
  for (const bool pipe : {true, false}) {
    QFile::remove(name);
    if (pipe) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
      QFile big(name);
      ASSERT_TRUE(big.open(QIODevice::WriteOnly));
      big.write("[General]\nTischAnsFensterAnpassen=true\n");
      ASSERT_TRUE(big.resize(300 << 20));  // sparse
    }
    EXPECT_FALSE(WindowSettingsUsable()) << pipe;
    EXPECT_FALSE(WindowSetting(FitToWindowKey, false).toBool()) << pipe;
    SetWindowSetting(FitToWindowKey, true);
    const QFileInfo after(name);
    EXPECT_EQ(after.isFile(), !pipe) << pipe;
    if (!pipe) {
      EXPECT_EQ(after.size(), qint64{300} << 20);
    }
  }
  QFile::remove(name);
  EXPECT_TRUE(WindowSettingsUsable());
}

// The settings file swapped between a plain file and a pipe while it is read: no read ever waits on the pipe,
// and each one gives either the file's setting or the default.
TEST(FitSettings, ASettingsFileSwappedForAPipeNeverHoldsTheRead) {
  const QString name = WindowSettingsFile();
  QDir().mkpath(QFileInfo(name).path());
  const std::string file = QFile::encodeName(name).toStdString();
  const std::string plain = file + ".plain", pipe = file + ".pipe";
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) {
      std::ofstream(plain, std::ios::trunc) << "[General]\nTischAnsFensterAnpassen=true\n";
      std::rename(plain.c_str(), file.c_str());
      ::mkfifo(pipe.c_str(), 0600);
      std::rename(pipe.c_str(), file.c_str());
    }
  });
  // Until both have been seen many times: the plain file's setting, and the default where the pipe stood.
  int ticked = 0, fallback = 0;
  while (ticked < 200 || fallback < 200) ++(WindowSetting(FitToWindowKey, false).toBool() ? ticked : fallback);
  done = true;
  swapper.join();
  for (const std::string& n : {file, plain, pipe}) std::remove(n.c_str());
}

// Where a card's left edge lies on the screen: the first column, scanning right from x0 on row y, that is not the
// table's colour.
int EdgeAt(const QImage& img, int x0, int y) {
  for (int x = x0; x < img.width(); ++x)
    if (img.pixel(x, y) != qRgb(0, 128, 0)) return x;
  return -1;
}

// At twice the size, the own set is drawn anew: a card's border goes from the table's colour to the edge colour
// within one device pixel, the faces are the generator's at that size, and a marked card is their mask, only larger.
// The same holds on a screen of two device pixels per pixel.
TEST_F(FitFixture, AtTwiceTheSizeTheOwnSetIsSharp) {
  vcl::PictureCache::SetDrawer(OwnCardDrawer());
  form->anpassen1->Click();
  const QSize room(2 * form->Geo.TableWidth(), 2 * form->Geo.TableHeight());
  Room(room);
  ASSERT_EQ(View()->Scale().Scale, 2.0);
  Deal(17);
  const int32_t card = form->Tab.ColumnTop[1];
  form->Cards[card]->MarkCard();
  View()->Refresh();
  QApplication::processEvents();
  WaitUntil([&] { return !View()->PicturesPending(); });
  QApplication::processEvents();
  const QImage shot = Shot();
  const QPointF o = View()->Scale().Offset;
  auto device = [&](const vcl::TControl* c) { return QPoint(int(c->Left * 2 + o.x()), int(c->Top * 2 + o.y())); };

  TCard* stock = form->Kartenstapel;
  const QPoint s = device(stock);
  EXPECT_EQ(EdgeAt(shot, s.x() - 10, s.y() + 50), s.x());
  EXPECT_EQ(shot.pixel(s.x(), s.y() + 50), qRgb(120, 120, 120));
  EXPECT_EQ(shot.copy(s.x(), s.y(), 142, 192), DrawCard("back.bmp", 2.0));

  TCard* marked = form->Cards[card];
  const QPoint m = device(marked);
  const QRgb ink = (marked->Suit == 1 || marked->Suit == 2) ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
  const QImage face = DrawCard(QString::fromStdString(marked->ImageName), 2.0);
  EXPECT_EQ(shot.copy(m.x(), m.y(), 142, 192),
            vcl::PictureCache::Mask(face, ink).convertToFormat(QImage::Format_RGB32));
  marked->UnmarkCard();
  View()->Refresh();
  QApplication::processEvents();
  EXPECT_EQ(Shot().copy(m.x(), m.y(), 142, 192), face);

  // Two device pixels per pixel, unscaled: the same pictures at the same device places.
  vcl::ViewScale dense;
  dense.DevicePixelRatio = 2.0;
  for (int pass = 0; pass < 2; ++pass) {
    QImage screen(2 * 1100, 2 * 720, QImage::Format_RGB32);
    screen.setDevicePixelRatio(2.0);
    std::vector<vcl::TPicture> missing;
    {
      QPainter p(&screen);
      vcl::PaintAreaScaled(p, *form, QRegion(0, 0, 1100, 720), dense, &missing);
    }
    for (const vcl::TPicture& picture : missing) vcl::PictureCache::MakeSized(picture, 2.0);
    if (pass == 0) continue;
    EXPECT_TRUE(missing.empty());
    const int x = 2 * stock->Left, y = 2 * stock->Top;
    EXPECT_EQ(EdgeAt(screen, x - 10, y + 50), x);
    EXPECT_EQ(screen.copy(x, y, 142, 192), DrawCard("back.bmp", 2.0));
  }
}

// On a screen of more device pixels than pixels (the ratio comes from QT_SCALE_FACTOR in the test's registration), the
// unticked table keeps every place and the scroll ranges in pixels, while the own set is drawn at the device pixels
// its cards cover: the stock's edge goes from the table's colour to its grey within one device pixel, and the back is
// the generator's at that size.
TEST_F(FitFixture, UntickedOnADenseScreenTheOwnSetIsDrawnAtItsDevicePixels) {
  const double r = Viewport()->devicePixelRatioF();
  if (r == 1.0) GTEST_SKIP() << "needs QT_SCALE_FACTOR";
  vcl::PictureCache::SetDrawer(OwnCardDrawer());
  Room({1100, 720});
  Deal(17);
  EXPECT_EQ(View()->Scale().Scale, 1.0);
  EXPECT_TRUE(View()->Scale().Offset.isNull());
  TCard* stock = form->Kartenstapel;
  EXPECT_EQ(QPoint(stock->Left, stock->Top), QPoint(form->Geo.M(StockLeft), form->Geo.M(StockTop)));
  auto grab = [&] { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  grab();
  WaitUntil([&] { return !View()->PicturesPending(); });
  const QImage shot = grab();
  ASSERT_FALSE(View()->PicturesPending());
  ASSERT_EQ(shot.size(), QSize(int(std::lround(1100 * r)), int(std::lround(720 * r))));

  const int x = int(std::lround(stock->Left * r)), y = int(std::lround(stock->Top * r));
  const int row = y + int(50 * r);
  EXPECT_EQ(EdgeAt(shot, x - 10, row), x);
  EXPECT_EQ(shot.pixel(x, row), qRgb(120, 120, 120));
  const QImage back = DrawCard("back.bmp", r).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(back.size(), QSize(int(std::lround(71 * r)), int(std::lround(96 * r))));
  EXPECT_EQ(shot.copy(QRect(QPoint(x, y), back.size())), back);
}

}  // namespace
