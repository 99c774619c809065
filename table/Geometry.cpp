// Geometry of the table: cell coordinates follow the scroll positions, the right-hand controls do not.
#include "table/Geometry.h"

#include "table/Card.h"

#include <algorithm>

// Turns grid cells into window pixels and lays the fixed controls around them, with every measure
// read through M for the current layout. Columns, and the place labels that ArrangeTable sets from
// the same cell coordinates, move against the scroll position, so ArrangeTable has to run again
// when that position changes. A scroll bar without a range counts as position 0.
int32_t Geometry::ColumnX(int32_t col) const {
  const int32_t h = form_.HorzScrollBar.Range > 0 ? form_.HorzScrollBar.Position : 0;
  return (col - 1) * M(ColStep) + M(ColLeft) - h;
}

int32_t Geometry::RowY(int32_t row) const {
  const int32_t v = form_.VertScrollBar.Range > 0 ? form_.VertScrollBar.Position : 0;
  return (row - 1) * M(RowStep) + M(RowTop) - v;
}

int32_t Geometry::TableWidth() const { return M(StockLeft) + TCard::CardWidth + 8; }

int32_t Geometry::TableHeight() const {
  const int32_t columns = (M(FanRows) - 1) * M(RowStep) + M(RowTop) + TCard::CardHeight;
  const int32_t places = M(RowTop) + M(PlaceHeight);
  const int32_t remark = M(FoundTop) + 10 * M(FoundStep) + TCard::CardHeight + M(RemarkHeight);
  return std::max({columns, places, remark}) + 8;
}

void Geometry::ArrangeTable(const TableControls& c) const {
  c.Kartenstapel->Left = M(StockLeft);
  c.Kartenstapel->Top = M(StockTop);
  c.Stapelzahl->Top = M(CounterTop);
  c.Stapelzahl->Left = M(StockLeft);
  c.Zugzahllabel->Left = M(StockLeft) + 30;
  c.Zugzahllabel->Top = M(FoundTop);
  c.Fertigbereich->Left = M(StockLeft);
  c.Fertigbereich->Top = M(FoundTop) + M(FoundStep);
  c.Fertigbereich->Height = 8 * M(FoundStep) + 96;
  c.Bemerkung->Top = c.Fertigbereich->Top + c.Fertigbereich->Height + M(FoundStep);
  c.Bemerkung->Left = M(StockLeft);
  c.Bemerkung->Height = M(RemarkHeight);
  if (c.Gewinnbarkeit) {
    // Below the eighth family's cards, over the foundation area's empty foot and the gap to the remark line.
    c.Gewinnbarkeit->Left = M(StockLeft);
    c.Gewinnbarkeit->Top = c.Fertigbereich->Top + c.Fertigbereich->Height - 8;
    c.Gewinnbarkeit->Width = TCard::CardWidth + 8;
    c.Gewinnbarkeit->Height = M(FoundStep) + 8;
  }
  for (int32_t col = 1; col <= 10; ++col) {
    vcl::TLabel* p = c.Places[col];
    // Half the left margin lies on each label's left, so neighbours meet without a gap: 8 to 96,
    // then 96 to 184 in the normal layout.
    p->Left = ColumnX(col) - M(ColLeft) / 2;
    p->Top = RowY(1);
    p->Width = M(ColStep);
    p->Height = M(PlaceHeight);
  }
}
