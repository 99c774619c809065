// The window's picture cache: the card set read once at start and shared, the masks of marked cards, the title
// strips, and what a missing or unreadable file reports.
#include "platform/Bitmap.h"
#include "platform/PictureCache.h"
#include "table/Card.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

QImage Rgb(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); }

// A start reads each picture of the set once, whether the start check read it ahead or the table asked first;
// deals, marks and moves read none again, and the sprites of one face share its pixels, plain and marked.
TEST(PictureCache, EachFileIsReadOnceAndSharedByEverySpriteOfItsFace) {
  UsePictureFiles use(vcl::PictureCache::Files());
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "start check first" : "table first");
    vcl::PictureCache::Clear();
    if (checked) {
      EXPECT_EQ(vcl::PictureCache::ReadAll(CardSetFiles()), "");
    }
    TestTable t;
    EXPECT_EQ(vcl::PictureCache::FileReads(), 53);
    t.Deal(17);
    t.Click(t.CX(37), t.CY(37));
    t.Click(t.CX(41), t.CY(41));
    t.Click(t.CX(33), t.CY(33));
    t.Click(t.CX(33), t.CY(33));
    t.form->engeAuslage1->Click();
    EXPECT_EQ(vcl::PictureCache::FileReads(), 53);

    std::array<TCard*, 53> first{};
    for (int32_t i = 1; i <= 104; ++i) {
      TCard* card = t.form->Cards[i];
      TCard*& twin = first[card->CardValue];
      if (!twin) {
        twin = card;
        continue;
      }
      auto key = [](const TCard* c) { return vcl::PictureCache::Pixels(c->Picture).cacheKey(); };
      EXPECT_EQ(key(card), key(twin)) << card->ImageName;
      card->MarkCard();
      twin->MarkCard();
      EXPECT_EQ(key(card), key(twin)) << card->ImageName;
    }
    EXPECT_EQ(vcl::PictureCache::FileReads(), 53);
  }
}

// A 2x2 bitmap of the plain form: file header, 40-byte info header, rows padded to four bytes.
std::vector<unsigned char> TinyBitmap(int bits, bool topDown) {
  const int stride = (2 * bits / 8 + 3) / 4 * 4;
  std::vector<unsigned char> b(54 + 2 * stride, 0);
  const auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, static_cast<std::uint32_t>(topDown ? -2 : 2), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  // Stored rows hold blue, green, red: the first stored row red then green, the second blue then white.
  const unsigned char rows[2][2][3] = {{{0, 0, 255}, {0, 255, 0}}, {{255, 0, 0}, {255, 255, 255}}};
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 3; ++c) b[54 + r * stride + x * bits / 8 + c] = rows[r][x][c];
  return b;
}

TEST(Bitmap, PlainFormsDecodeAndOthersAreLeftToTheGeneralReader) {
  for (const int bits : {24, 32})
    for (const bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown);
      const std::vector<unsigned char> b = TinyBitmap(bits, topDown);
      const QImage img = vcl::DecodePlainBitmap(b.data(), b.size());
      ASSERT_EQ(img.size(), QSize(2, 2));
      const int redRow = topDown ? 0 : 1;
      EXPECT_EQ(img.pixel(0, redRow), qRgb(255, 0, 0));
      EXPECT_EQ(img.pixel(1, redRow), qRgb(0, 255, 0));
      EXPECT_EQ(img.pixel(0, 1 - redRow), qRgb(0, 0, 255));
      EXPECT_EQ(img.pixel(1, 1 - redRow), qRgb(255, 255, 255));
      // One byte short of the last row is not a plain bitmap any more.
      EXPECT_TRUE(vcl::DecodePlainBitmap(b.data(), b.size() - 1).isNull());
    }
  std::vector<unsigned char> palette = TinyBitmap(24, false);
  palette[28] = 8;
  EXPECT_TRUE(vcl::DecodePlainBitmap(palette.data(), palette.size()).isNull());
}

// Runs a test in a directory of its own, with a card set made of a few hand-drawn faces. The pictures read so far
// came from another directory.
class FixtureSet : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::PictureCache::Clear();
    old_ = std::filesystem::current_path();
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkdir("set");
    std::filesystem::current_path(dir_.path().toStdString());
    // A tiny "Queen of hearts": pure red ink, white ground, a black line and an off-red pixel that is no ink.
    queen_ = QImage(71, 96, QImage::Format_RGB32);
    queen_.fill(qRgb(255, 255, 255));
    for (int x = 10; x < 20; ++x) queen_.setPixel(x, 10, qRgb(255, 0, 0));
    queen_.setPixel(30, 30, qRgb(0, 0, 0));
    queen_.setPixel(31, 30, qRgb(254, 0, 0));
    ASSERT_TRUE(queen_.save("set/h12.bmp", "BMP"));
    ASSERT_TRUE(queen_.save("set/d1.bmp", "BMP"));
    QImage spade(71, 96, QImage::Format_RGB32);
    spade.fill(qRgb(255, 255, 255));
    spade.setPixel(5, 5, qRgb(0, 0, 0));
    ASSERT_TRUE(spade.save("set/s1.bmp", "BMP"));
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    vcl::PictureCache::Clear();
  }

  UsePictureFiles use_{vcl::PictureCache::Files()};
  QImage queen_;

 private:
  std::filesystem::path old_;
  QTemporaryDir dir_;
};

TEST_F(FixtureSet, APlayersSetInOtherBitmapFormsReadsTheSame) {
  // A palette bitmap, and a PNG under a bitmap's name.
  ASSERT_TRUE(queen_.convertToFormat(QImage::Format_Indexed8).save("set/h12.bmp", "BMP"));
  ASSERT_TRUE(queen_.save("set/d1.bmp", "PNG"));
  EXPECT_EQ(Rgb(vcl::PictureCache::Load("set/h12.bmp")), queen_);
  EXPECT_EQ(Rgb(vcl::PictureCache::Load("set/d1.bmp")), queen_);
}

// A picture of up to 256 colours is held in a byte a pixel, a richer one in four; both show exactly the pixels of
// the file, and so does the mask made from either.
TEST_F(FixtureSet, PicturesAreHeldInTheSmallestFormThatKeepsEveryPixel) {
  for (int colours : {2, 256, 257}) {
    SCOPED_TRACE(colours);
    vcl::PictureCache::Clear();
    QImage face(71, 96, QImage::Format_RGB32);
    face.fill(qRgb(255, 255, 255));
    for (int i = 1; i < colours; ++i) face.setPixel(i % 71, i / 71, qRgb(i % 256, i / 256, 7));
    ASSERT_TRUE(face.save("set/h12.bmp", "BMP"));
    const QImage held = vcl::PictureCache::Load("set/h12.bmp");
    EXPECT_EQ(held.format(), colours <= 256 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    EXPECT_EQ(Rgb(held), face);
    const QImage mask = vcl::PictureCache::Mask(held, qRgb(1, 0, 7));
    EXPECT_EQ(mask.format(), QImage::Format_Indexed8);
    EXPECT_EQ(Rgb(mask), Rgb(vcl::PictureCache::Mask(face, qRgb(1, 0, 7))));
    EXPECT_EQ(mask.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(2, 0), qRgb(0, 0, 0));
  }
}

// While the table is drawn at another size, a file of the own set that the drawer makes exactly is not held at its
// own size; when it is wanted there again, the drawer makes it and the file is not read. A file that differs from
// the drawer's picture (a player's own face among the set) stays held.
TEST_F(FixtureSet, AFileTheDrawerMakesExactlyIsLetGoOfAtAnotherSize) {
  const QImage queen = queen_;
  vcl::PictureCache::SetDrawer([queen](const std::string& name, double scale) {
    QImage own = name == "set/h12.bmp" ? queen : QImage(71, 96, QImage::Format_RGB32);
    if (name != "set/h12.bmp") own.fill(qRgb(0, 0, 255));
    return own.scaled(int(71 * scale), int(96 * scale));
  });
  vcl::TPicture face, other;
  face.Name = "set/h12.bmp";
  other.Name = "set/s1.bmp";
  ASSERT_EQ(vcl::PictureCache::ReadAll({face.Name, other.Name}), "");
  vcl::PictureCache::MakeSized(face, 2.0);
  vcl::PictureCache::MakeSized(other, 2.0);
  EXPECT_FALSE(vcl::PictureCache::Holds(face.Name));
  EXPECT_TRUE(vcl::PictureCache::Holds(other.Name));
  vcl::PictureCache::Files().Require(face.Name);
  EXPECT_FALSE(vcl::PictureCache::Holds(face.Name));
  EXPECT_EQ(Rgb(vcl::PictureCache::Pixels(face)), queen_);
  EXPECT_EQ(vcl::PictureCache::FileReads(), 2);
  vcl::PictureCache::SetDrawer(nullptr);
}

TEST_F(FixtureSet, MarkedQueenOfHeartsIsWhiteExactlyWhereTheInkIsPureRed) {
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  card.MarkCard();
  const QImage p = vcl::PictureCache::Pixels(card.Picture);
  EXPECT_EQ(p.pixel(10, 10), qRgb(255, 255, 255));  // ink
  EXPECT_EQ(p.pixel(19, 10), qRgb(255, 255, 255));
  EXPECT_EQ(p.pixel(0, 0), qRgb(0, 0, 0));  // white ground
  EXPECT_EQ(p.pixel(30, 30), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(31, 30), qRgb(0, 0, 0));  // almost red is not the ink
  card.UnmarkCard();
  EXPECT_EQ(Rgb(vcl::PictureCache::Pixels(card.Picture)), queen_);
}

TEST_F(FixtureSet, BlackSuitsMaskPureBlack) {
  TCard card;
  card.CardValue = 40;  // Ace of spades
  card.SetFace();
  card.MarkCard();
  const QImage p = vcl::PictureCache::Pixels(card.Picture);
  EXPECT_EQ(p.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(p.pixel(6, 5), qRgb(0, 0, 0));
}

TEST_F(FixtureSet, AMissingFaceStopsTheOperationWithTheFileNamed) {
  TCard card;
  card.CardValue = 2;  // c2.bmp is not in this set
  try {
    card.SetFace();
    FAIL() << "no error for a missing face";
  } catch (const vcl::EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Datei \"set/c2.bmp\" kann nicht geöffnet werden.");
  }
  EXPECT_EQ(card.ImageName, "c2.bmp");
  // An unreadable file is no picture either.
  std::ofstream("set/c3.bmp") << "no bitmap";
  card.CardValue = 3;
  EXPECT_THROW(card.SetFace(), vcl::EFOpenError);
}

TEST_F(FixtureSet, TheStartCheckNamesTheFirstMissingFileAndReadsNoFurther) {
  EXPECT_EQ(vcl::PictureCache::ReadAll(CardSetFiles()), QDir::current().absoluteFilePath("set/back.bmp").toStdString());
  EXPECT_EQ(vcl::PictureCache::FileReads(), 0);
  QImage(71, 96, QImage::Format_RGB32).save("set/back.bmp", "BMP");
  EXPECT_EQ(vcl::PictureCache::ReadAll(CardSetFiles()), QDir::current().absoluteFilePath("set/c1.bmp").toStdString());
  EXPECT_EQ(vcl::PictureCache::FileReads(), 1);
}

TEST_F(FixtureSet, ANamedPipeInTheSetIsNamedAndDoesNotHoldUpTheStart) {
  ASSERT_EQ(::mkfifo("set/back.bmp", 0600), 0);
  EXPECT_EQ(vcl::PictureCache::ReadAll(CardSetFiles()), QDir::current().absoluteFilePath("set/back.bmp").toStdString());
}

TEST_F(FixtureSet, TheMainWindowReportsAMissingBackWhenItBuildsTheTable) {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  TTarmelune form(windows, clock, sound);
  EXPECT_THROW(form.FormCreate(), vcl::EFOpenError);  // set/back.bmp is missing here
}

// The title picture: the left 16 columns of each of its bitmaps side by side.
TEST_F(FixtureSet, StripsAreTheLeftColumnsOfTheirBitmapsSideBySide) {
  vcl::TPicture title;
  title.Strips = {{"set/h12.bmp", 0, 16}, {"set/s1.bmp", 16, 16}};
  const QImage p = vcl::PictureCache::Pixels(title);
  ASSERT_EQ(p.size(), QSize(32, 96));
  EXPECT_EQ(Rgb(p.copy(0, 0, 16, 96)), queen_.copy(0, 0, 16, 96));
  EXPECT_EQ(p.pixel(16 + 5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(16 + 6, 5), qRgb(255, 255, 255));
}

// The own set drawn at another size keeps a byte a pixel even where the smoothing leaves more than 256 shades: the
// frequent colours stay exact, a rare shade becomes its nearest kept colour, and never an ink, so a marked card's mask
// whitens only what was drawn in its ink.
TEST(PictureCache, TheOwnSetDrawnAtAnotherSizeKeepsAByteAPixelAndItsInks) {
  vcl::PictureCache::Clear();
  vcl::PictureCache::SetDrawer([](const std::string&, double) {
    QImage drawn(142, 192, QImage::Format_RGB32);
    drawn.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 142; ++x) drawn.setPixel(x, 100, qRgb(0, 0, 0));  // ink, frequent
    for (int i = 0; i < 260; ++i)  // twice each: more kept colours than a byte holds
      for (int y : {10, 11}) drawn.setPixel(i % 140, y + 2 * (i / 140), qRgb(100 + i % 140, 100 + 50 * (i / 140), 200));
    drawn.setPixel(70, 150, qRgb(3, 3, 3));  // once: a shade whose nearest colour is the ink
    return drawn;
  });
  vcl::TPicture face;
  face.Name = "set/s1.bmp";
  const QImage sized = vcl::PictureCache::MakeSized(face, 2.0);
  face.Masked = true;
  face.Ink = 0;
  const QImage mask = vcl::PictureCache::MakeSized(face, 2.0);
  vcl::PictureCache::SetDrawer(nullptr);
  EXPECT_EQ(sized.format(), QImage::Format_Indexed8);
  EXPECT_EQ(sized.pixel(5, 100), qRgb(0, 0, 0));
  EXPECT_EQ(sized.pixel(5, 150), qRgb(255, 255, 255));
  EXPECT_EQ(sized.pixel(5, 10), qRgb(105, 100, 200));
  EXPECT_NE(sized.pixel(70, 150), qRgb(0, 0, 0));
  EXPECT_EQ(mask.pixel(5, 100), qRgb(255, 255, 255));
  EXPECT_EQ(mask.pixel(70, 150), qRgb(0, 0, 0));
}

}  // namespace
