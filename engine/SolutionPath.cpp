// The text of the solution path, built from values alone so that it is checked byte for byte without a table.
#include "engine/SolutionPath.h"

#include "platform/Cp1252.h"

std::string SuitName(int32_t suit) {
  static const char* const names[] = {"Kreuz ", "Karo ", "Herz ", "Pik "};
  return suit >= 0 && suit <= 3 ? names[suit] : "";
}

std::string RankName(int32_t rank) {
  switch (rank) {
    case 1: return "As";
    case 11: return "Bube";
    case 12: return "Dame";
    case 13: return "König";
    default: return rank >= 2 && rank <= 10 ? std::to_string(rank) : "";
  }
}

std::string SolutionPathText(int32_t gameNumber, const std::vector<PathStep>& steps) {
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line("Lösungsweg Tarmelune Nr. " + std::to_string(gameNumber));
  line("");
  line("Syntax: <aus Spalte>: <die Karte> -> <in Spalte>");
  line("");
  for (const PathStep& s : steps) {
    if (s.To == 0)
      line("Nachlegen");
    else if (s.To <= 10)
      line(std::to_string(s.From) + ": " + SuitName(s.Suit) + RankName(s.Rank) + " -> " + std::to_string(s.To));
    else
      line(std::to_string(s.From) + ": " + SuitName(s.Suit) + "weglegen");
  }
  line("");
  line("Das waren " + std::to_string(steps.size()) + " Züge");
  return vcl::Utf8ToCp1252(text);
}
