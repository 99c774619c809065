// The card sprite: face names and loading, the mask that shows a selected card, and the start check of the set.
#include "table/Card.h"

#include "platform/PictureCache.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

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
  Picture = vcl::PictureCache::Mask(Picture, ink);
}

void TCard::UnmarkCard() {
  if (!Marked) return;
  Marked = false;
  SetFace();
}

std::string ReadCardSet() {
  std::vector<std::string> names{"back.bmp"};
  for (const char* suit : {"c", "d", "h", "s"})
    for (int rank = 1; rank <= 13; ++rank) names.push_back(suit + std::to_string(rank) + ".bmp");
  for (const std::string& name : names) {
    const QFileInfo f(QDir::current().filePath(QString::fromStdString(vcl::PictureCache::PathOf("set/" + name))));
    if (!f.isFile() || !f.isReadable()) return f.absoluteFilePath().toStdString();
    vcl::PictureCache::Preload("set/" + name);
  }
  return {};
}
