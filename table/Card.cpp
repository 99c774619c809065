// The card sprite: face names and loading, the mark that shows a selected card, and the names of the card set.
#include "table/Card.h"

TCard::TCard() {
  Left = 5;
  Top = 5;
  Height = CardHeight;
  Width = CardWidth;
  LoadPicture("set/d1.bmp");
  Transparent = false;
  Visible = true;
}

void TCard::SetFace() {
  Rank = static_cast<uint8_t>((CardValue - 1) % 13 + 1);
  Suit = static_cast<uint8_t>((CardValue - 1) / 13);
  static const char kSuitLetter[] = {'c', 'd', 'h', 's'};
  // Values outside 1..52 never reach here from the game; keep the name well-formed all the same.
  char letter = Suit < 4 ? kSuitLetter[Suit] : '?';
  ImageName = std::string(1, letter) + std::to_string(Rank) + ".bmp";
  LoadFace();
}

void TCard::LoadFace() { LoadPicture("set/" + ImageName); }

void TCard::MarkCard() {
  if (Marked) return;
  Marked = true;
  Picture.Masked = true;
  Picture.Ink = (Suit == 1 || Suit == 2) ? vcl::clRed : vcl::clBlack;
}

void TCard::UnmarkCard() {
  if (!Marked) return;
  Marked = false;
  SetFace();
}

const std::vector<std::string>& CardSetFiles() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n{"set/back.bmp"};
    for (const char* suit : {"c", "d", "h", "s"})
      for (int rank = 1; rank <= 13; ++rank) n.push_back(std::string("set/") + suit + std::to_string(rank) + ".bmp");
    return n;
  }();
  return names;
}
