// The picture cache: files by name, masks by the picture they were made from.
#include "platform/PictureCache.h"

#include "platform/Vcl.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vcl {

namespace {

struct Store {
  std::unordered_map<std::string, QImage> files;
  std::unordered_set<qint64> cachedKeys;  // the pictures of `files`, so masks are kept only for them
  std::map<std::pair<qint64, QRgb>, QImage> masks;
  int reads = 0;
};

std::string& Directory() {
  static std::string dir;
  return dir;
}

Store& TheStore() {
  static Store store;
  return store;
}

// Reads and decodes one file; a null image when it cannot be read.
QImage ReadFile(Store& s, const std::string& fileName) {
  ++s.reads;
  QImage img;
  if (!img.load(QString::fromStdString(PictureCache::PathOf(fileName)))) return {};
  img = img.convertToFormat(QImage::Format_RGB32);
  s.files.emplace(fileName, img);
  s.cachedKeys.insert(img.cacheKey());
  return img;
}

QImage MakeMask(const QImage& picture, QRgb ink) {
  QImage mask = picture.convertToFormat(QImage::Format_RGB32);
  const QRgb white = qRgb(255, 255, 255);
  const QRgb black = qRgb(0, 0, 0);
  for (int y = 0; y < mask.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < mask.width(); ++x)
      line[x] = (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) == ink) ? white : black;
  }
  return mask;
}

}  // namespace

QImage PictureCache::Load(const std::string& fileName) {
  Store& s = TheStore();
  if (auto it = s.files.find(fileName); it != s.files.end()) return it->second;
  QImage img = ReadFile(s, fileName);
  if (img.isNull()) throw EFOpenError("Datei \"" + fileName + "\" kann nicht geöffnet werden.");
  return img;
}

bool PictureCache::Preload(const std::string& fileName) {
  Store& s = TheStore();
  return s.files.contains(fileName) || !ReadFile(s, fileName).isNull();
}

QImage PictureCache::Mask(const QImage& picture, QRgb ink) {
  Store& s = TheStore();
  if (!s.cachedKeys.contains(picture.cacheKey())) return MakeMask(picture, ink);
  const auto key = std::make_pair(picture.cacheKey(), ink);
  if (auto it = s.masks.find(key); it != s.masks.end()) return it->second;
  return s.masks.emplace(key, MakeMask(picture, ink)).first->second;
}

int PictureCache::FileReads() { return TheStore().reads; }

void PictureCache::Clear() { TheStore() = Store{}; }

void PictureCache::SetDirectory(const std::string& dir) {
  Clear();
  Directory() = dir;
}

std::string PictureCache::PathOf(const std::string& fileName) {
  const std::string& dir = Directory();
  if (dir.empty() || fileName.empty() || fileName.front() == '/') return fileName;
  return dir + "/" + fileName;
}

}  // namespace vcl
