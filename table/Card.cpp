// The card sprite: face names, face loading and the two-colour mask that shows a selected card.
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
  const QRgb ink = (Suit == 1 || Suit == 2) ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  const QRgb black = qRgb(0, 0, 0);
  if (Picture.format() != QImage::Format_RGB32) Picture = Picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < Picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(Picture.scanLine(y));
    for (int x = 0; x < Picture.width(); ++x)
      line[x] = (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) == ink) ? white : black;
  }
}

void TCard::UnmarkCard() {
  if (!Marked) return;
  Marked = false;
  SetFace();
}
