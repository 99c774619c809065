// The solution path: the recorded steps of a game as readable German text, in the bytes written to the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One recorded step with the face of its card; To is 0 for a deal, 1..10 for a move, 11..18 for a family.
struct PathStep {
  int32_t From = 0;
  int32_t To = 0;
  int32_t Suit = 0;
  int32_t Rank = 0;
};

// "Kreuz ", "Karo ", "Herz ", "Pik " for suits 0..3, each with its trailing blank.
std::string SuitName(int32_t suit);
// "As", "2".."10", "Bube", "Dame", "König" for ranks 1..13.
std::string RankName(int32_t rank);

// The whole file: Windows-1252, every line ended by CR LF.
std::string SolutionPathText(int32_t gameNumber, const std::vector<PathStep>& steps);
