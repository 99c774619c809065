// The card sprite: face names, the two-colour mask of a selected card and what happens when a face is missing.
#include "table/Card.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CardFace, NamesFollowSuitLetterAndRank) {
  struct Case {
    uint8_t value;
    uint8_t rank, suit;
    const char* name;
  };
  const Case cases[] = {{1, 1, 0, "c1.bmp"},    {9, 9, 0, "c9.bmp"},  {13, 13, 0, "c13.bmp"}, {22, 9, 1, "d9.bmp"},
                        {26, 13, 1, "d13.bmp"}, {27, 1, 2, "h1.bmp"}, {38, 12, 2, "h12.bmp"}, {52, 13, 3, "s13.bmp"}};
  TCard card;
  for (const Case& c : cases) {
    card.CardValue = c.value;
    card.SetFace();
    EXPECT_EQ(card.ImageName, c.name) << int(c.value);
    EXPECT_EQ(card.Rank, c.rank);
    EXPECT_EQ(card.Suit, c.suit);
  }
}

// Runs a test in a directory of its own, with a card set made of a few hand-drawn faces.
class FixtureSet : public ::testing::Test {
 protected:
  void SetUp() override {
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
  void TearDown() override { std::filesystem::current_path(old_); }

  QImage queen_;

 private:
  std::filesystem::path old_;
  QTemporaryDir dir_;
};

TEST_F(FixtureSet, MarkedQueenOfHeartsIsWhiteExactlyWhereTheInkIsPureRed) {
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  card.MarkCard();
  ASSERT_TRUE(card.Marked);
  const QImage& p = card.Picture;
  EXPECT_EQ(p.pixel(10, 10), qRgb(255, 255, 255));  // ink
  EXPECT_EQ(p.pixel(19, 10), qRgb(255, 255, 255));
  EXPECT_EQ(p.pixel(0, 0), qRgb(0, 0, 0));  // white ground
  EXPECT_EQ(p.pixel(30, 30), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(31, 30), qRgb(0, 0, 0));  // almost red is not the ink

  // Marking twice keeps the mask of the face, not the mask of the mask.
  const QImage once = card.Picture;
  card.MarkCard();
  EXPECT_EQ(card.Picture, once);

  card.UnmarkCard();
  EXPECT_FALSE(card.Marked);
  EXPECT_EQ(card.Picture, queen_.convertToFormat(QImage::Format_RGB32));
}

TEST_F(FixtureSet, AFaceFileReplacedWhileRunningIsReadAgain) {
  TCard first, second;
  first.CardValue = second.CardValue = 38;
  first.SetFace();
  first.MarkCard();  // a marked sprite keeps its mask for itself
  second.SetFace();
  EXPECT_EQ(second.Picture, queen_.convertToFormat(QImage::Format_RGB32));
  QImage other = queen_;
  other.setPixel(0, 0, qRgb(0, 0, 255));
  ASSERT_TRUE(other.save("set/new.bmp", "BMP"));
  std::filesystem::rename("set/new.bmp", "set/h12.bmp");
  second.SetFace();
  EXPECT_EQ(second.Picture.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(FixtureSet, BlackSuitsMaskPureBlack) {
  TCard card;
  card.CardValue = 40;  // Ace of spades
  card.SetFace();
  card.MarkCard();
  EXPECT_EQ(card.Picture.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(card.Picture.pixel(6, 5), qRgb(0, 0, 0));
}

TEST_F(FixtureSet, SetFaceOnAMarkedCardShowsTheFaceAndKeepsTheFlag) {
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  card.MarkCard();
  card.SetFace();
  EXPECT_TRUE(card.Marked);
  EXPECT_EQ(card.Picture, queen_.convertToFormat(QImage::Format_RGB32));
  card.MarkCard();  // already flagged: nothing happens
  EXPECT_EQ(card.Picture, queen_.convertToFormat(QImage::Format_RGB32));
  card.Picture.setPixel(0, 0, qRgb(1, 2, 3));
  card.UnmarkCard();  // clears the flag and reloads the face
  EXPECT_FALSE(card.Marked);
  EXPECT_EQ(card.Picture.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(FixtureSet, UnmarkingAnUnmarkedCardReloadsNothing) {
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  card.Picture.setPixel(0, 0, qRgb(1, 2, 3));
  card.UnmarkCard();
  EXPECT_EQ(card.Picture.pixel(0, 0), qRgb(1, 2, 3));
}

TEST_F(FixtureSet, AMissingFaceStopsTheOperationWithTheFileNamed) {
  TCard card;
  card.CardValue = 2;  // c2.bmp is not in this set
  try {
    card.SetFace();
    FAIL() << "no error for a missing face";
  } catch (const vcl::EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("set/c2.bmp"), std::string::npos) << e.what();
  }
  EXPECT_EQ(card.ImageName, "c2.bmp");
}

TEST_F(FixtureSet, TheMainWindowReportsAMissingBackWhenItBuildsTheTable) {
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  TTarmelune form(windows, clock, sound);
  EXPECT_THROW(form.FormCreate(), vcl::EFOpenError);  // set/back.bmp is missing here
}

}  // namespace
