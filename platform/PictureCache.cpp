// The picture cache: files by name, masks by the file and ink they were made from, strip pictures by their strips.
#include "platform/PictureCache.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <map>
#include <unordered_map>
#include <utility>

namespace vcl {

namespace {

struct Store {
  std::unordered_map<std::string, QImage> files;
  std::map<std::pair<std::string, QRgb>, QImage> masks;
  std::map<std::vector<TPicture::Strip>, QImage> strips;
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
  return img;
}

QImage Cached(Store& s, const std::string& fileName) {
  if (auto it = s.files.find(fileName); it != s.files.end()) return it->second;
  return ReadFile(s, fileName);
}

QImage MakeStrips(Store& s, const std::vector<TPicture::Strip>& strips) {
  int width = 0, height = 0;
  for (const TPicture::Strip& strip : strips) {
    width = std::max(width, strip.Left + strip.Width);
    height = std::max(height, Cached(s, strip.Name).height());
  }
  QImage out(width, height, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  for (const TPicture::Strip& strip : strips)
    p.drawImage(QPoint(strip.Left, 0), Cached(s, strip.Name), QRect(0, 0, strip.Width, height));
  return out;
}

class CacheFiles : public IPictureFiles {
 public:
  void Require(const std::string& fileName) override { PictureCache::Load(fileName); }
};

}  // namespace

QImage PictureCache::Load(const std::string& fileName) {
  QImage img = Cached(TheStore(), fileName);
  if (img.isNull()) throw EFOpenError::CannotOpen(fileName);
  return img;
}

bool PictureCache::Preload(const std::string& fileName) { return !Cached(TheStore(), fileName).isNull(); }

std::string PictureCache::ReadAll(const std::vector<std::string>& fileNames) {
  for (const std::string& name : fileNames) {
    const QFileInfo f(QDir::current().filePath(QString::fromStdString(PathOf(name))));
    if (!f.isFile() || !f.isReadable()) return f.absoluteFilePath().toStdString();
    Preload(name);
  }
  return {};
}

QImage PictureCache::Mask(const QImage& picture, QRgb ink) {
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

QImage PictureCache::Pixels(const TPicture& picture) {
  Store& s = TheStore();
  if (!picture.Strips.empty()) {
    if (auto it = s.strips.find(picture.Strips); it != s.strips.end()) return it->second;
    return s.strips.emplace(picture.Strips, MakeStrips(s, picture.Strips)).first->second;
  }
  if (!picture.Masked) return Cached(s, picture.Name);
  const QRgb ink = 0xFF000000u | picture.Ink;
  const auto key = std::make_pair(picture.Name, ink);
  if (auto it = s.masks.find(key); it != s.masks.end()) return it->second;
  const QImage plain = Cached(s, picture.Name);
  if (plain.isNull()) return {};
  return s.masks.emplace(key, Mask(plain, ink)).first->second;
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

IPictureFiles& PictureCache::Files() {
  static CacheFiles files;
  return files;
}

}  // namespace vcl
