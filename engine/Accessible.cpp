// What each object of the table says to a screen reader, read off the game as it stands.
#include "engine/Accessible.h"

#include "core/Cards.h"
#include "core/SolutionText.h"
#include "engine/Cursor.h"
#include "engine/Game.h"

namespace {

bool IsCard(int node) { return node > AccessibleTable::Cards && node <= AccessibleTable::Cards + 104; }

vcl::TFrame FrameOf(const vcl::TControl* c) {
  return c ? vcl::TFrame{c->Left, c->Top, c->Width, c->Height} : vcl::TFrame{};
}

}  // namespace

std::vector<int> AccessibleTable::Children(int node) const {
  std::vector<int> out;
  if (node == 0) {
    for (int n = 1; n <= RemarkNode; ++n) out.push_back(n);
  } else if (node >= 1 && node <= 10) {
    for (int32_t r = 1; game_.Board.Cell(r, node) != 0; ++r) out.push_back(Cards + game_.Board.Cell(r, node));
  }
  return out;
}

int AccessibleTable::Parent(int node) const {
  if (IsCard(node)) {
    const int32_t col = game_.Board.CardPos[node - Cards].Col;
    return col >= 1 && col <= 10 ? col : 0;
  }
  return node == 0 ? -1 : 0;
}

std::string AccessibleTable::Name(int node) const {
  const Table& t = game_.Board;
  if (node == 0) return "Tisch";
  if (node >= 1 && node <= 10) return "Spalte " + std::to_string(node) + (t.Height(node) == 0 ? ", leer" : "");
  if (node == StockNode) {
    if (!game_.Current.GameActive && !t.Cards[105]->Visible) return "Kartenstapel, leer";
    if (!game_.Current.GameActive && game_.Current.GameNumber == 0) return "Kartenstapel, neues Spiel";
    const int32_t left = 105 - t.StockNext;
    return "Kartenstapel, noch " + std::to_string(left) + (left == 1 ? " Karte" : " Karten");
  }
  if (node == FoundationNode) return "Abgelegte Familien: " + std::to_string(t.FamiliesDone);
  if (node == CounterNode)
    return game_.Current.MoveCount >= 0 ? "Züge: " + std::to_string(game_.Current.MoveCount) : "Züge: nicht gezählt";
  if (node == RemarkNode) return game_.Window.Bemerkung->Caption;
  if (IsCard(node)) {
    const int face = t.Cards[node - Cards]->CardValue;
    return core::SuitName(core::SuitOf(face)) + core::RankName(core::RankOf(face));
  }
  return {};
}

vcl::IAccessibleModel::Role AccessibleTable::RoleOf(int node) const {
  if (node == 0) return Role::Pane;
  if (node >= 1 && node <= 10) return Role::List;
  if (node == StockNode) return Role::Button;
  if (IsCard(node)) return Role::ListItem;
  return Role::Text;
}

vcl::TFrame AccessibleTable::Place(int node) const {
  const Table& t = game_.Board;
  if (node == 0) return {0, 0, game_.Window.Form->ClientWidth, game_.Window.Form->ClientHeight};
  if (node >= 1 && node <= 10) return FrameOf(game_.Window.Places[static_cast<size_t>(node)]);
  if (node == StockNode) return FrameOf(t.Cards[105]);
  if (node == FoundationNode) return FrameOf(game_.Window.Fertigbereich);
  if (node == CounterNode) return FrameOf(game_.Window.Zugzahllabel);
  if (node == RemarkNode) return FrameOf(game_.Window.Bemerkung);
  if (IsCard(node)) return FrameOf(t.Cards[node - Cards]);
  return {};
}

bool AccessibleTable::Selected(int node) const { return IsCard(node) && game_.Board.Cards[node - Cards]->Marked; }

bool AccessibleTable::Invisible(int node) const {
  if (node == StockNode) return !game_.Board.Cards[105]->Visible;
  if (IsCard(node)) return !game_.Board.Cards[node - Cards]->Visible;
  return false;
}

int AccessibleTable::Focus() const {
  if (!cursor_.Shown()) return 0;
  if (cursor_.Place() == Cursor::Stock) return StockNode;
  if (const int32_t card = cursor_.Card()) return Cards + card;
  return cursor_.Place();
}
