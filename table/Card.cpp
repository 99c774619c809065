// The card sprite: face names, face loading and the two-colour mask that shows a selected card.
#include "table/Card.h"

#include <sys/stat.h>
#include <unordered_map>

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

namespace {

// A face picture as read from its file, with what identifies that file and its version.
struct ReadFace {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  QImage Picture;
  bool Same(const struct stat& st) const {
    return Device == st.st_dev && Inode == st.st_ino && Size == st.st_size && Modified.tv_sec == st.st_mtim.tv_sec &&
           Modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

}  // namespace

void TCard::LoadFace() {
  // A deal or a load sets all 104 faces anew from 52 files: each file is read once and again only when it has
  // changed, and the sprites share its picture until one of them is drawn marked.
  static std::unordered_map<std::string, ReadFace> read;
  const std::string name = "set/" + ImageName;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    LoadPicture(name);  // reports the file that cannot be read
    return;
  }
  ReadFace& face = read[name];
  if (!face.Same(st)) {
    LoadPicture(name);
    face = ReadFace{st.st_dev, st.st_ino, st.st_size, st.st_mtim, Picture};
    return;
  }
  Picture = face.Picture;
}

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
