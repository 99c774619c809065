// The card sprite: face names, the mark of a selected card and what happens when a face cannot be shown.
#include "table/Card.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(card.Picture.Name, std::string("set/") + c.name);
    EXPECT_EQ(card.Rank, c.rank);
    EXPECT_EQ(card.Suit, c.suit);
  }
  EXPECT_EQ(CardSetFiles().size(), 53u);
  EXPECT_EQ(CardSetFiles().front(), "set/back.bmp");
  EXPECT_EQ(CardSetFiles()[38], "set/h12.bmp");
}

// A marked card shows the mask of its face in its suit's ink; marking twice keeps the mask of the face, not the mask of
// the mask, and unmarking shows the plain face again.
TEST(CardFace, MarkShowsTheMaskInTheInkOfTheSuit) {
  struct Case {
    uint8_t value;
    uint32_t ink;
  };
  for (const Case c : {Case{38, vcl::clRed}, Case{14, vcl::clRed}, Case{40, vcl::clBlack}, Case{13, vcl::clBlack}}) {
    TCard card;
    card.CardValue = c.value;
    card.SetFace();
    const vcl::TPicture plain = card.Picture;
    card.MarkCard();
    ASSERT_TRUE(card.Marked);
    vcl::TPicture masked = plain;
    masked.Masked = true;
    masked.Ink = c.ink;
    EXPECT_EQ(card.Picture, masked) << int(c.value);
    card.MarkCard();
    EXPECT_EQ(card.Picture, masked);
    card.UnmarkCard();
    EXPECT_FALSE(card.Marked);
    EXPECT_EQ(card.Picture, plain);
  }
}

TEST(CardFace, SetFaceOnAMarkedCardShowsTheFaceAndKeepsTheFlag) {
  FakePictureFiles files;
  UsePictureFiles use(files);
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  card.MarkCard();
  card.SetFace();
  EXPECT_TRUE(card.Marked);
  EXPECT_FALSE(card.Picture.Masked);
  card.MarkCard();  // already flagged: nothing happens
  EXPECT_FALSE(card.Picture.Masked);
  files.asked.clear();
  card.UnmarkCard();  // clears the flag and shows the face again
  EXPECT_FALSE(card.Marked);
  EXPECT_EQ(files.asked, std::vector<std::string>{"set/h12.bmp"});
}

TEST(CardFace, UnmarkingAnUnmarkedCardShowsNothingNew) {
  FakePictureFiles files;
  UsePictureFiles use(files);
  TCard card;
  card.CardValue = 38;
  card.SetFace();
  files.asked.clear();
  card.UnmarkCard();
  EXPECT_TRUE(files.asked.empty());
  EXPECT_EQ(card.Picture.Name, "set/h12.bmp");
}

TEST(CardFace, AMissingFaceStopsTheOperationWithTheFileNamed) {
  FakePictureFiles files;
  files.missing = {"set/c2.bmp"};
  UsePictureFiles use(files);
  TCard card;
  card.CardValue = 2;
  try {
    card.SetFace();
    FAIL() << "no error for a missing face";
  } catch (const vcl::EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("set/c2.bmp"), std::string::npos) << e.what();
  }
  EXPECT_EQ(card.ImageName, "c2.bmp");
  EXPECT_EQ(card.Picture.Name, "set/d1.bmp") << "the sprite keeps what it showed";
}

TEST(CardFace, TheMainWindowReportsAMissingBackWhenItBuildsTheTable) {
  FakePictureFiles files;
  files.missing = {"set/back.bmp"};
  UsePictureFiles use(files);
  FakeWindows windows;
  FakeClock clock;
  FakeSound sound;
  TTarmelune form(windows, clock, sound);
  EXPECT_THROW(form.FormCreate(), vcl::EFOpenError);
}

// The title picture is made of the left strips of the Ace to 4 of diamonds as they lie fanned in the upper row.
TEST(CardFace, TheTitlePictureIsTheLeftStripsOfFourDiamonds) {
  TestTable t;
  const std::vector<vcl::TPicture::Strip> strips{
      {"set/d1.bmp", 0, 16}, {"set/d2.bmp", 16, 16}, {"set/d3.bmp", 32, 16}, {"set/d4.bmp", 48, 16}};
  EXPECT_EQ(t.form->Image1->Picture.Strips, strips);
  EXPECT_TRUE(t.form->Image1->Picture.Name.empty());
}

}  // namespace
