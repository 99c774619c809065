// Formats the steps of a game as the solution path text.
#include "core/SolutionText.h"

#include "core/Cards.h"

namespace core {

std::string SuitName(int suit) {
  static const char* const names[] = {"Kreuz ", "Karo ", "Herz ", "Pik "};
  // The range test comes before the array is indexed, so a suit outside 0..3 reads nothing beyond
  // the four names.
  return suit >= 0 && suit <= 3 ? names[suit] : "";
}

std::string RankName(int rank) {
  switch (rank) {
    case 1: return "As";
    case 11: return "Bube";
    case 12: return "Dame";
    case 13: return "König";
    default: return rank >= 2 && rank <= 10 ? std::to_string(rank) : "";
  }
}

std::string CardName(int face) { return SuitName(SuitOf(face)) + RankName(RankOf(face)); }

// Deals and removals count as steps too, so the closing number is the size of the whole list, 0
// when it is empty.
std::vector<std::string> SolutionLines(int32_t number, const std::vector<Step>& steps) {
  std::vector<std::string> out = {"Lösungsweg Tarmelune Nr. " + std::to_string(number), "",
                                  "Syntax: <aus Spalte>: <die Karte> -> <in Spalte>", ""};
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Deal: out.push_back("Nachlegen"); break;
      case Step::Move:
        // std::to_string takes the uint8_t column as an int, so column 3 prints as the digit 3 and
        // not as a character.
        out.push_back(std::to_string(s.from) + ": " + CardName(s.face) + " -> " + std::to_string(s.to));
        break;
      // The suit name's own blank separates the words.
      case Step::Remove: out.push_back(std::to_string(s.from) + ": " + SuitName(SuitOf(s.face)) + "weglegen"); break;
    }
  }
  out.push_back("");
  out.push_back("Das waren " + std::to_string(steps.size()) + " Züge");
  return out;
}

}  // namespace core
