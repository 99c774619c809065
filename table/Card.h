// The card sprite: a picture control that shows a face or the back and can be drawn marked (selected).
#pragma once

#include "platform/Vcl.h"

#include <cstdint>
#include <string>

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

// Checks the card set below the working directory ("set/back.bmp" and the 52 faces) and reads each file into the
// picture cache on the way. Returns the full path of the first file that is missing or unreadable, or an empty
// string when the set is complete.
std::string ReadCardSet();
