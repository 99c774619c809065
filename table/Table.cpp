// Placement operations and the fanning of long columns. The step order is observable: a fan cascade started while
// a card is shifted still sees that card in its old cell.
#include "table/Table.h"

#include "table/Card.h"

int32_t Table::NextRow(int32_t col) const {
  const int32_t top = ColumnTop[col];
  return top != 0 ? CardPos[top].Row + 1 : 1;
}

void Table::ShowStock() { Cards[105]->Visible = StockHasCards(); }

void Table::SetFace(int32_t card, uint8_t face) {
  if (card < 1 || card > 104) return;
  Faces[static_cast<size_t>(card)] = face;
  Cards[card]->CardValue = face;
  Cards[card]->SetFace();
}

void Table::MoveTo(int32_t card, CellPos to) {
  if (Journal && CardPos[card] != to) Journal->push_back({card, CardPos[card], to});
  CardPos[card] = to;
}

void Table::PutCard(int32_t card, int32_t row, int32_t col) {
  // The grid has room for 100 rows; the rules never send a card further, and a card that would land outside
  // stays where it was rather than be written past the grid.
  if (row < 1 || row > MaxRows || col < 1 || col > 10) return;
  MoveTo(card, {row, col});
  Grid[row][col] = card;
  ColumnTop[col] = card;
  if (row > ColumnFan[col].FanRow && !ColumnFan[col].Fanned) FanColumn(col);
  PositionCard(card, row, col);
  RestackFans(col);
}

void Table::TakeCard(int32_t row, int32_t col) {
  if (row < 1 || row > MaxRows || col < 1 || col > 10) return;
  Grid[row][col] = 0;
  // Taking the pivot ends the fan. A cascade can also lower the threshold of a column into rows that a run
  // moving out of it has already left; a fanned column without its pivot ends its fan then, too.
  if (ColumnFan[col].Fanned && (row == ColumnFan[col].FanRow || Cell(ColumnFan[col].FanRow, col) == 0))
    UnfanColumn(col);
  int32_t r = row;
  while (r > 0 && Grid[r][col] == 0) --r;
  ColumnTop[col] = r > 0 ? Grid[r][col] : 0;
}

void Table::ShiftCard(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t dstCol) {
  const int32_t card = Cell(srcRow, srcCol);
  if (card == 0 || dstRow < 1 || dstRow > MaxRows) return;  // never lose a card to a cell outside the grid
  PutCard(card, dstRow, dstCol);
  TakeCard(srcRow, srcCol);
  // While the card stood in both cells, the fan of its old column was raised with it; a fan further left must
  // lie over the cards of the columns to its right again.
  if (srcCol < dstCol) RestackFans(dstCol);
}

void Table::ShiftPiece(int32_t srcRow, int32_t srcCol, int32_t dstRow, int32_t n, int32_t dstCol) {
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t moving = Cell(srcRow + i, srcCol);
    ShiftCard(srcRow + i, srcCol, dstRow + i, dstCol);
    if (moving == 0) continue;
    Cards[moving]->UnmarkCard();
    Cards[moving]->Enabled = true;
  }
}

void Table::ToFoundation(int32_t card, int32_t position, int32_t family) {
  TCard* sprite = Cards[card];
  sprite->Top = geo_.FoundationTop(family);
  sprite->Left = geo_.FoundationLeft(position);
  sprite->BringToFront();
  sprite->UnmarkCard();
  sprite->Enabled = false;
  const CellPos at = CardPos[card];
  MoveTo(card, CellPos{-position, -family});
  Foundation[position][family] = card;
  TakeCard(at.Row, at.Col);
}

void Table::ReturnFromFoundation(int32_t card, int32_t row, int32_t col) {
  PutCard(card, row, col);
  Cards[card]->Enabled = true;
}

void Table::ReturnToStock(int32_t card) {
  Cards[card]->Visible = false;
  TakeCard(CardPos[card].Row, CardPos[card].Col);
  MoveTo(card, CellPos{0, 0});
}

void Table::PositionCard(int32_t card, int32_t row, int32_t col) {
  TCard* sprite = Cards[card];
  const FanState& fan = ColumnFan[col];
  if (fan.Fanned && row > fan.FanRow) {
    sprite->Top = geo_.RowY(fan.FanRow);
    sprite->Left = geo_.ColumnX(col) + FanStep * (row - fan.FanRow);
  } else {
    sprite->Left = geo_.ColumnX(col);
    sprite->Top = geo_.RowY(row);
  }
  sprite->Visible = true;
  sprite->BringToFront();
}

void Table::FanColumn(int32_t c) {
  ColumnFan[c].Fanned = true;
  if (c == 10) return;
  for (int32_t j = c + 1; j <= 10; ++j) ColumnFan[j].FanRow -= 1;
  for (int32_t i = c + 1; i <= 10; ++i) {
    if (ColumnFan[i].Fanned) {
      LayoutColumn(ColumnFan[i].FanRow, i);
    } else if (Cell(ColumnFan[i].FanRow + 1, i) != 0) {
      // This column now reaches below its lowered threshold; it takes over the columns to its right.
      FanColumn(i);
      LayoutColumn(ColumnFan[i].FanRow, i);
      return;
    }
  }
}

void Table::UnfanColumn(int32_t c) {
  ColumnFan[c].Fanned = false;
  if (c == 10) return;
  for (int32_t j = c + 1; j <= 10; ++j) {
    ColumnFan[j].FanRow += 1;
    if (ColumnFan[j].Fanned) {
      if (Cell(ColumnFan[j].FanRow + 1, j) == 0) UnfanColumn(j);
      LayoutColumn(ColumnFan[j].FanRow, j);
    }
  }
}

void Table::LayoutColumn(int32_t row, int32_t col) {
  for (int32_t r = row; Cell(r, col) != 0; ++r) PositionCard(Grid[r][col], r, col);
  RestackFans(col);
}

void Table::RestackFans(int32_t n) {
  if (n < 2) return;
  for (int32_t c = n; c >= 1; --c) {
    if (!ColumnFan[c].Fanned) continue;
    for (int32_t r = ColumnFan[c].FanRow + 1; Cell(r, c) != 0; ++r) Cards[Grid[r][c]]->BringToFront();
  }
}

void Table::PositionFoundationCard(int32_t card) {
  TCard* sprite = Cards[card];
  sprite->Top = geo_.FoundationTop(-CardPos[card].Col);
  sprite->Left = geo_.FoundationLeft(-CardPos[card].Row);
}

void Table::Relayout() {
  geo_.ArrangeTable(Fixed);
  for (int32_t c = 1; c <= 10; ++c) LayoutColumn(1, c);
  if (FamiliesDone > 0) {
    for (int32_t n = 1; n <= 104; ++n)
      if (CardPos[n].Col < 0) PositionFoundationCard(n);
  }
}
