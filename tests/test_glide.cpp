// Cards that glide: each card a change moved goes from where it was drawn to where it lies now, in time, slowing
// down towards the end; a deal's cards leave the stock one after another, a family's go to the foundation card by
// card, the pieces parked by an extended move pass their interim places.
#include "engine/Glide.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

double Distance(vcl::TPoint a, vcl::TPoint b) { return std::hypot(double(a.X - b.X), double(a.Y - b.Y)); }

// Every glide starts where its card was drawn (or at the stock), ends where it lies, and comes closer to its end
// at every moment, more than half of the way in the first half of its time.
void ExpectSound(const std::vector<vcl::TGlide>& glides, const glide::Picture& before, const std::string& what) {
  for (const vcl::TGlide& g : glides) {
    ASSERT_GE(g.Path.size(), 2u) << what;
    const auto* card = static_cast<const TCard*>(g.Control);
    const glide::Drawn& was = before[static_cast<size_t>(card->Tag)];
    const vcl::TPoint stock{before[105].Left, before[105].Top};
    const vcl::TPoint from = was.Visible ? vcl::TPoint{was.Left, was.Top} : stock;
    const vcl::TPoint to = card->Visible ? vcl::TPoint{card->Left, card->Top} : stock;
    EXPECT_EQ(g.Path.front(), from) << what;
    EXPECT_EQ(g.Path.back(), to) << what;
    EXPECT_EQ(g.At(0), g.Path.front()) << what;
    EXPECT_EQ(g.At(g.EndMs()), g.Path.back()) << what;
    double left = 1e9;
    for (int64_t ms = g.StartMs; g.Path.size() == 2 && ms <= g.EndMs(); ms += 5) {
      const double toGo = Distance(g.At(ms), g.Path.back());
      EXPECT_LE(toGo, left + 1) << what << " at " << ms;
      left = toGo;
    }
    if (g.Path.size() == 2 && Distance(g.Path.front(), g.Path.back()) > 20) {
      const vcl::TPoint half = g.At(g.StartMs + g.DurationMs / 2);
      EXPECT_LT(Distance(half, g.Path.back()), Distance(g.Path.front(), g.Path.back()) / 2) << what;
      EXPECT_NE(half, g.Path.back()) << what << ": on its way at half time";
    }
  }
}

int64_t LastEnd(const std::vector<vcl::TGlide>& glides) {
  int64_t end = 0;
  for (const vcl::TGlide& g : glides) end = std::max(end, g.EndMs());
  return end;
}

TEST(Glides, EachCardTravelsFromWhereItWasDrawnToItsPlace) {
  TestTable t;
  Game& g = t.TheGame();
  t.Deal(17);
  g.TakeChanges();

  // A deal: ten cards leave the stock one after another, the whole deal within the play-out's step.
  glide::Picture before = glide::DrawnNow(t.T());
  g.DealFromStock();
  std::vector<vcl::TGlide> glides = glide::Plan(g.TakeChanges(), before, t.T());
  ASSERT_EQ(glides.size(), 10u);
  ExpectSound(glides, before, "a deal");
  std::vector<int32_t> starts;
  for (const vcl::TGlide& gl : glides) starts.push_back(gl.StartMs);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(std::unique(starts.begin(), starts.end()), starts.end()) << "one after another";
  EXPECT_LT(LastEnd(glides), 400);

  // Taken back, they go into the stock again and are drawn on their way there.
  before = glide::DrawnNow(t.T());
  ASSERT_TRUE(g.TakeBack());
  glides = glide::Plan(g.TakeChanges(), before, t.T());
  ASSERT_EQ(glides.size(), 10u);
  ExpectSound(glides, before, "a deal taken back");
  for (const vcl::TGlide& gl : glides) EXPECT_TRUE(gl.Show);

  // Moves, plain and extended, and what they make the fans do.
  for (const bool extended : {false, true}) {
    g.Options.Extended = extended;
    uint32_t seed = extended ? 11 : 5;
    for (int step = 0; step < 300 && g.Current.GameActive; ++step) {
      const std::optional<core::Step> s = RandomLegalStep(g, seed);
      if (!s) break;
      before = glide::DrawnNow(t.T());
      ASSERT_TRUE(g.MakeStep(*s));
      glides = glide::Plan(g.TakeChanges(), before, t.T());
      ExpectSound(glides, before, "step " + std::to_string(step));
      EXPECT_LT(LastEnd(glides), 400) << "step " << step;
      if (s->kind == core::Step::Move) {
        EXPECT_FALSE(glides.empty()) << "step " << step;
      }
    }
  }
}

// A step of an extended move made at once (by the solver, by redo): the pieces parked on the way pass through the
// places they were parked at.
TEST(Glides, PiecesParkedOnTheWayPassTheirInterimPlaces) {
  TestTable t;
  t.ClearTable();
  t.TheGame().Options.Extended = true;
  t.SetColumn(1, {"cK", "s9", "h8", "h7"}, 1);
  t.SetColumn(2, {"d9"}, 10);
  t.SetColumn(3, {"c10"}, 20);
  t.TheGame().TakeChanges();
  const glide::Picture before = glide::DrawnNow(t.T());
  ASSERT_TRUE(t.TheGame().MakeStep(core::Step::Recorded(2, 1, 3, FaceValue("s9"))));
  const std::vector<vcl::TGlide> glides = glide::Plan(t.TheGame().TakeChanges(), before, t.T());
  ASSERT_EQ(glides.size(), 3u);
  ExpectSound(glides, before, "an extended move");
  const int32_t parkedX = t.T().Geo().ColumnX(2);
  for (const vcl::TGlide& g : glides) {
    const bool parked = g.Control != t.form->Cards[2];
    ASSERT_EQ(g.Path.size(), parked ? 3u : 2u) << g.Control->Tag;
    if (parked) {
      EXPECT_EQ(g.Path[1].X, parkedX) << "by column 2";
    }
  }
}

// A family goes to the foundation card by card.
TEST(Glides, AFamilyGoesToTheFoundationCardByCard) {
  TestTable t;
  t.ClearTable();
  t.SetColumn(1, {"hK", "hD", "hB", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2", "hA"}, 1);
  t.TheGame().TakeChanges();
  const glide::Picture before = glide::DrawnNow(t.T());
  ASSERT_TRUE(t.TheGame().RemoveFamilyOf(1));
  const std::vector<vcl::TGlide> glides = glide::Plan(t.TheGame().TakeChanges(), before, t.T());
  ASSERT_EQ(glides.size(), 13u);
  ExpectSound(glides, before, "a family");
  EXPECT_LT(LastEnd(glides), 400);
  EXPECT_GT(LastEnd(glides), glide::FamilyMs) << "not all at once";
}

}  // namespace
