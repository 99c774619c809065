// What each object of the table says to a screen reader, read off the game as it stands.
#include "engine/Accessible.h"

#include "core/Cards.h"
#include "core/SolutionText.h"
#include "engine/Cursor.h"
#include "engine/Game.h"

namespace {

// Turns the game into words for a screen reader in two ways. SpokenResult joins a list of changes
// into one announcement, with Sentence wording each change. AccessibleTable presents the table as
// a tree of numbered nodes: 0 is the table, 1 to 10 are the columns, and a card is Cards plus its
// number. Apart from the Info panel and the verdict label, which it holds by pointer and which may
// be null, its answers come from the game and the cursor at the moment of the call, so no copy has
// to be kept up to date.
std::string Name(const Table& t, int32_t card) { return core::CardName(t.FaceOf(card)); }

std::string Run(const Table& t, const Change& c) {
  // Names both ends of a run only when it has more than one card and its last card is known;
  // otherwise the first card stands alone.
  return c.Count > 1 && c.Last != 0 ? Name(t, c.Card) + " bis " + Name(t, c.Last) : Name(t, c.Card);
}

std::string CountOfCards(int32_t n) { return std::to_string(n) + (n == 1 ? " Karte" : " Karten"); }

std::string StepText(const core::Step& s) {
  switch (s.kind) {
    case core::Step::Deal: return "Nachlegen";
    case core::Step::Move:
      return core::CardName(s.face) + " von Spalte " + std::to_string(s.from) + " auf Spalte " + std::to_string(s.to);
    case core::Step::Remove:
      return "Familie " + core::SuitName(core::SuitOf(s.face)) + "aus Spalte " + std::to_string(s.from);
  }
  return {};
}

// One sentence for one thing that happened; empty for what says nothing of its own.
std::string Sentence(const Change& c, const Table& t) {
  using K = Change::Kind;
  switch (c.What) {
    case K::NewGame:
      // StockNext is the next card to deal and 104 the last, so StockNext = 55 leaves 105 - 55 =
      // 50 cards.
      return "Spiel " + std::to_string(c.Count) + ", noch " + CountOfCards(t.StockHasCards() ? 105 - t.StockNext : 0) +
             " im Stapel";
    case K::Loaded: return "Spiel " + std::to_string(c.Count) + " geladen";
    case K::Taken: return Run(t, c) + " genommen";
    case K::GivenUp: return "Auswahl aufgehoben";
    case K::Placed:
      // Open is the card uncovered by the move; 0 is told as the source column having become
      // empty.
      return Run(t, c) + " auf Spalte " + std::to_string(c.Column) + " gelegt" +
             (c.Open != 0 ? ", " + Name(t, c.Open) + " frei" : ", Spalte " + std::to_string(c.From) + " leer");
    case K::Dealt: return c.Count > 0 ? "Nachgelegt, noch " + CountOfCards(c.Count) : "Nachgelegt, der Stapel ist leer";
    case K::Family:
      return "Familie " + core::SuitName(core::SuitOf(t.FaceOf(c.Card))) + "weggelegt, " + std::to_string(c.Count) +
             " von 8";
    case K::TakenBack: return "Zurückgenommen: " + StepText(c.Step);
    // Ends in a colon so that SpokenResult runs the following sentence straight on: "Wiederholt:
    // Nachgelegt, noch 40 Karten".
    case K::Redone: return "Wiederholt:";
    case K::Refused:
    case K::Said: return c.Words;
    case K::Won: return "Geschafft!";
    case K::PlayOut: return "Die Lösung wird vorgespielt";
  }
  return {};
}

// Card numbers run from 1 to 104; the bounds keep out Cards itself and control 105, which stands
// for the stock.
bool IsCard(int node) { return node > AccessibleTable::Cards && node <= AccessibleTable::Cards + 104; }

vcl::TFrame FrameOf(const vcl::TControl* c) {
  return c ? vcl::TFrame{c->Left, c->Top, c->Width, c->Height} : vcl::TFrame{};
}

// What a control of the Info panel says: a label its caption, a text field all its lines, a button its caption
// without the mark of its access key.
std::string Says(const vcl::TControl* c) {
  if (auto* label = dynamic_cast<const vcl::TLabel*>(c)) return label->Caption;
  if (auto* memo = dynamic_cast<const vcl::TMemo*>(c)) {
    std::string text;
    // The newline is added only once there is text, so leading blank lines vanish while later ones
    // are kept.
    for (const std::string& line : memo->Lines) text += (text.empty() ? "" : "\n") + line;
    return text;
  }
  if (auto* button = dynamic_cast<const vcl::TButton*>(c)) {
    std::string caption;
    for (const char ch : button->Caption)
      if (ch != '&') caption += ch;
    return caption;
  }
  return {};
}

}  // namespace

std::string SpokenResult(const std::vector<Change>& changes, const Table& table) {
  std::string out;
  for (size_t i = 0; i < changes.size(); ++i) {
    const Change& c = changes[i];
    // A run taken and placed by one input (a step of the solver's, one made again) is told placed.
    if (c.What == Change::Kind::Taken && i + 1 < changes.size() && changes[i + 1].What == Change::Kind::Placed &&
        changes[i + 1].Card == c.Card)
      continue;
    const std::string s = Sentence(c, table);
    if (s.empty()) continue;
    if (!out.empty()) {
      const char end = out.back();
      // A sentence that already ends in a punctuation mark gets only a blank, any other a full
      // stop too. out.back() needs the check above that out is not empty.
      out += end == '.' || end == '!' || end == '?' || end == ':' ? " " : ". ";
    }
    out += s;
  }
  return out;
}

// A part's node number is its position in the panel's z-order, so it holds only as long as that
// order does. Null means no panel, a number outside the range, or no such part.
const vcl::TControl* AccessibleTable::InfoPart(int node) const {
  if (!info_ || node < InfoParts || node >= Cards) return nullptr;
  const std::vector<vcl::TControl*>& parts = info_->ZOrder();
  const size_t i = static_cast<size_t>(node - InfoParts);
  return i < parts.size() ? parts[i] : nullptr;
}

std::vector<int> AccessibleTable::Children(int node) const {
  std::vector<int> out;
  if (node == 0) {
    // Counts through the columns and the fixed nodes up to RemarkNode; a node numbered above that
    // needs its own line, as Info and the verdict have.
    for (int n = 1; n <= RemarkNode; ++n) out.push_back(n);
    if (info_) out.push_back(InfoNode);
    if (verdict_ && verdict_->Visible) out.push_back(VerdictNode);
  } else if (node >= 1 && node <= 10) {
    // Walks down the column until the first empty cell, which reads 0.
    for (int32_t r = 1; game_.Board.Cell(r, node) != 0; ++r) out.push_back(Cards + game_.Board.Cell(r, node));
  } else if (node == InfoNode && info_) {
    // Only the numbers below the cards' are free.
    for (int n = InfoParts; n < Cards && InfoPart(n); ++n)
      if (!Says(InfoPart(n)).empty()) out.push_back(n);
  }
  return out;
}

int AccessibleTable::Parent(int node) const {
  if (IsCard(node)) {
    const int32_t col = game_.Board.CardPos[node - Cards].Col;
    // A card that lies in none of the ten columns belongs to the table itself.
    return col >= 1 && col <= 10 ? col : 0;
  }
  if (InfoPart(node)) return InfoNode;
  return node == 0 ? -1 : 0;
}

std::string AccessibleTable::Name(int node) const {
  const Table& t = game_.Board;
  if (node == 0) return "Tisch";
  if (node >= 1 && node <= 10) return "Spalte " + std::to_string(node) + (t.Height(node) == 0 ? ", leer" : "");
  if (node == StockNode) {
    // Tested before the game number, so an empty stock without a running game reads as empty even
    // when the number is 0.
    if (!game_.Current.GameActive && !t.StockHasCards()) return "Kartenstapel, leer";
    if (!game_.Current.GameActive && game_.Current.GameNumber == 0) return "Kartenstapel, neues Spiel";
    return "Kartenstapel, noch " + CountOfCards(105 - t.StockNext);
  }
  if (node == FoundationNode) return "Abgelegte Familien: " + std::to_string(t.FamiliesDone);
  if (node == CounterNode)
    return game_.Current.MoveCount >= 0 ? "Züge: " + std::to_string(game_.Current.MoveCount) : "Züge: nicht gezählt";
  if (node == RemarkNode) return game_.Window.Bemerkung->Caption;
  if (node == InfoNode) return "Info";
  if (node == VerdictNode) return verdict_ ? verdict_->Caption : std::string();
  if (const vcl::TControl* part = InfoPart(node)) return Says(part);
  if (IsCard(node)) {
    return core::CardName(t.FaceOf(node - Cards));
  }
  return {};
}

vcl::IAccessibleModel::Role AccessibleTable::RoleOf(int node) const {
  if (node == 0) return Role::Pane;
  if (node >= 1 && node <= 10) return Role::List;
  if (node == StockNode) return Role::Button;
  if (IsCard(node)) return Role::ListItem;
  if (node == InfoNode) return Role::Pane;
  // InfoPart gives null for nodes that are no part, and the cast of null stays null, so those fall
  // through to Text.
  if (dynamic_cast<const vcl::TButton*>(InfoPart(node))) return Role::Button;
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
  if (node == InfoNode) return FrameOf(info_);
  if (node == VerdictNode) return FrameOf(verdict_);
  if (const vcl::TControl* part = InfoPart(node)) {
    // Left and Top of a part are not used here: ClientOrigin supplies the position and only the
    // size comes from the part.
    int32_t x = 0, y = 0;
    vcl::TForm::ClientOrigin(part, x, y);
    return {x, y, part->Width, part->Height};
  }
  return {};
}

// The IsCard test must come first, as it keeps the index into Cards within 1 to 104.
bool AccessibleTable::Selected(int node) const { return IsCard(node) && game_.Board.Cards[node - Cards]->Marked; }

bool AccessibleTable::Invisible(int node) const {
  if (node == StockNode) return !game_.Board.StockHasCards();
  if (IsCard(node)) return !game_.Board.Cards[node - Cards]->Visible;
  if (node == InfoNode) return !info_ || !info_->Visible;
  if (node == VerdictNode) return !verdict_ || !verdict_->Visible;
  // A part counts as invisible when its panel is hidden, whatever its own flag says. InfoPart
  // returns a part only when info_ is set, so info_ needs no check here.
  if (const vcl::TControl* part = InfoPart(node)) return !info_->Visible || !part->Visible;
  return false;
}

int AccessibleTable::Focus() const {
  if (!cursor_.Shown()) return 0;
  if (cursor_.Place() == Cursor::Stock) return StockNode;
  // Card() is 0 when the cursor is on no card; its Place(), the column number, is then already the
  // node.
  if (const int32_t card = cursor_.Card()) return Cards + card;
  return cursor_.Place();
}
