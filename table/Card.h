// The card sprite: a picture control that shows a face or the back and can be drawn marked (selected).
#pragma once

#include "platform/Vcl.h"

#include <cstdint>
#include <string>
#include <vector>

class TCard : public vcl::TImage {
 public:
  TCard();

  bool Marked = false;
  uint8_t Rank = 0;       // 1 Ace .. 13 King
  uint8_t CardValue = 0;  // 1..52 = 13 * Suit + Rank
  uint8_t Suit = 0;       // 0 clubs, 1 diamonds, 2 hearts, 3 spades
  std::string ImageName;  // face file inside "set/", e.g. "h12.bmp"

  void SetFace();
  void LoadFace();
  void MarkCard();
  void UnmarkCard();

  static constexpr int CardWidth = 71;
  static constexpr int CardHeight = 96;
};

// The bitmaps of the card set, below the picture directory: "set/back.bmp", then the 52 faces by suit and rank.
const std::vector<std::string>& CardSetFiles();
