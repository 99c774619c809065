// Plans the cards' glides from what the actions wrote down and where the sprites were drawn.
#include "engine/Glide.h"

#include "table/Card.h"
#include "table/Table.h"

#include <map>

namespace glide {

Picture DrawnNow(const Table& table) {
  Picture p;
  for (size_t n = 1; n < p.size(); ++n)
    if (const TCard* c = table.Cards[n]) p[n] = {c->Left, c->Top, c->Visible};
  return p;
}

std::vector<vcl::TGlide> Plan(const std::vector<Change>& changes, const Picture& before, const Table& table) {
  // Each card's way through the cells, and when it sets off: a deal's and a family's cards one after another.
  struct Way {
    std::vector<core::CellPos> cells;
    int32_t start = 0, duration = MoveMs;
  };
  std::map<int32_t, Way> ways;
  for (const Change& c : changes) {
    int32_t order = 0;
    for (const CardMove& m : c.Moves) {
      Way& w = ways[m.Card];
      if (w.cells.empty()) {
        if (c.What == Change::Kind::Dealt) w = {{}, order * DealStaggerMs, DealMs};
        if (c.What == Change::Kind::Family) w = {{}, order * FamilyStaggerMs, FamilyMs};
        ++order;
      }
      w.cells.push_back(m.To);
    }
  }
  const Picture now = DrawnNow(table);
  const Drawn& stock = before[105];
  std::vector<vcl::TGlide> out;
  for (int32_t n = 1; n <= 104; ++n) {
    const Drawn& was = before[static_cast<size_t>(n)];
    const Drawn& is = now[static_cast<size_t>(n)];
    if (was == is || (!was.Visible && !is.Visible)) continue;
    vcl::TGlide g;
    g.Control = table.Cards[n];
    // A card that was hidden comes from the stock; one that is hidden now goes back into it.
    g.Path.push_back(was.Visible ? vcl::TPoint{was.Left, was.Top} : vcl::TPoint{stock.Left, stock.Top});
    // A card no change names was moved by the layout only (a fan opened or closed): it takes a move's time.
    const auto it = ways.find(n);
    const Way way = it != ways.end() ? it->second : Way{};
    g.StartMs = way.start;
    g.DurationMs = way.duration;
    // The places it passed on the way: a parked piece of an extended move, in the layout without fans.
    for (size_t i = 0; i + 1 < way.cells.size(); ++i) {
      const core::CellPos& cell = way.cells[i];
      if (cell.Col < 1 || cell.Col > 10) continue;
      const vcl::TPoint via{table.Geo().ColumnX(cell.Col), table.Geo().RowY(cell.Row)};
      if (via != g.Path.back()) g.Path.push_back(via);
    }
    g.Show = !is.Visible;
    const vcl::TPoint to = is.Visible ? vcl::TPoint{is.Left, is.Top} : vcl::TPoint{stock.Left, stock.Top};
    if (g.Path.size() > 1 && g.Path.back() == to) g.Path.pop_back();
    g.Path.push_back(to);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace glide
