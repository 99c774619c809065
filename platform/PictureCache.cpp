// The picture cache: files by name, masks by the file and ink they were made from, strip pictures by their strips.
#include "platform/PictureCache.h"

#include "platform/Bitmap.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vcl {

namespace {

struct Store {
  std::unordered_map<std::string, QImage> files;
  std::map<std::pair<std::string, QRgb>, QImage> masks;
  std::map<std::vector<TPicture::Strip>, QImage> strips;
  double sizedScale = 0;
  std::map<TPicture, QImage> sized;
  // Files whose pixels are exactly what the drawer makes at their own size. While the table is drawn at another
  // size, their pixels are not held; should they be wanted again, the drawer makes them without reading the file.
  std::set<std::string> drawn;
  int reads = 0;
};

struct DrawerSlot {
  PictureCache::Drawer draw;
  bool insteadOfFiles = false;
};

DrawerSlot& TheDrawer() {
  static DrawerSlot drawer;
  return drawer;
}

int Px(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

// The colours of a picture, each with its number of pixels, in the order they first appear along the rows. Looked
// up in a table of its own, and only where the colour changes along a row: a card is mostly runs of one colour.
class Colours {
 public:
  // The colour's number in the order of appearance, added when it is new.
  uint32_t Number(QRgb c) {
    for (std::size_t i = Hash(c);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.colour == c) return slot.number;
      if (slot.colour != 0) continue;
      slot = {c, static_cast<uint32_t>(list_.size())};
      list_.push_back(c);
      count_.push_back(0);
      if (2 * list_.size() > slots_.size()) Grow();
      return slot.number;
    }
  }
  void Add(uint32_t number, int pixels) { count_[number] += pixels; }
  const std::vector<QRgb>& List() const { return list_; }
  const std::vector<int>& Count() const { return count_; }

 private:
  // Every colour is opaque, so 0 marks a free slot.
  struct Slot {
    QRgb colour = 0;
    uint32_t number = 0;
  };
  std::size_t Hash(QRgb c) const { return ((c * 0x9E3779B1u) >> 7) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.colour != 0)
        for (std::size_t i = Hash(slot.colour);; i = (i + 1) & (slots_.size() - 1))
          if (slots_[i].colour == 0) {
            slots_[i] = slot;
            break;
          }
  }
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::vector<QRgb> list_;
  std::vector<int> count_;
};

// Walks the opaque pixels of a picture in 32-bit RGB and hands `put` each run of one colour along a row: its row, its
// first column, its length and the colour's number. `put` returns false to stop the walk.
template <class Put>
void Runs(const QImage& rgb, Colours& colours, Put&& put) {
  const int w = rgb.width(), h = rgb.height();
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < w;) {
      const QRgb c = line[x] | 0xFF000000u;
      int end = x + 1;
#ifdef __SSE2__
      // Four pixels at a time along a long run (the ground of a card drawn large).
      const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      const __m128i colour = _mm_set1_epi32(static_cast<int>(c));
      while (end + 4 <= w) {
        const __m128i four = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + end)), opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, colour)) != 0xFFFF) break;
        end += 4;
      }
#endif
      while (end < w && (line[end] | 0xFF000000u) == c) ++end;
      const uint32_t number = colours.Number(c);
      colours.Add(number, end - x);
      if (!put(y, x, end - x, number)) return;
      x = end;
    }
  }
}

// The picture in 8 bits a pixel over the colours it has, in the order they appear, as long as there are at most 256;
// nothing (a null image) past that.
QImage ExactBytes(const QImage& rgb, Colours& colours) {
  QImage out(rgb.size(), QImage::Format_Indexed8);
  if (out.isNull()) return {};
  uchar* bits = out.bits();
  const qsizetype stride = out.bytesPerLine();
  bool fits = true;
  Runs(rgb, colours, [&](int y, int x, int length, uint32_t number) {
    if (number >= 256) return fits = false;
    std::fill_n(bits + y * stride + x, length, static_cast<uchar>(number));
    return true;
  });
  if (!fits) return {};
  out.setColorTable(QList<QRgb>(colours.List().begin(), colours.List().end()));
  return out;
}

// A picture in 8 bits a pixel with its colour table where it has at most 256 colours (every picture of the own set
// but the four Queens, and every mask), else in 32-bit RGB: the same pixels in a quarter of the memory, which is
// what the card set costs the program beyond the toolkit.
QImage Compact(const QImage& picture) {
  if (picture.isNull() || picture.format() == QImage::Format_Indexed8) return picture;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  Colours colours;
  QImage out = ExactBytes(rgb, colours);
  return out.isNull() ? rgb : out;
}

// A picture the program draws itself, in 8 bits a pixel: its 256 most frequent colours stay exact and each rarer one
// (the in-between shades the smoothing of a drawing at an uneven size leaves along its edges, only on the court cards)
// becomes the nearest of them. Pure black and pure red, the inks, are never a stand-in, so the mask of a marked card
// whitens exactly the pixels drawn in its ink.
QImage Palettised(const QImage& drawn) {
  if (drawn.isNull() || drawn.format() == QImage::Format_Indexed8) return drawn;
  const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
  {
    Colours colours;
    if (QImage exact = ExactBytes(rgb, colours); !exact.isNull()) return exact;
  }
  // More than 256: every pixel's colour number first, then the numbers mapped onto the kept colours.
  Colours colours;
  const std::size_t w = std::size_t(rgb.width());
  std::vector<uint32_t> numbers(w * std::size_t(rgb.height()));
  Runs(rgb, colours, [&](int y, int x, int length, uint32_t number) {
    std::fill_n(numbers.data() + std::size_t(y) * w + std::size_t(x), length, number);
    return true;
  });
  const std::vector<QRgb>& list = colours.List();
  std::vector<std::pair<int, QRgb>> byCount;
  byCount.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) byCount.emplace_back(-colours.Count()[i], list[i]);
  std::sort(byCount.begin(), byCount.end());
  QList<QRgb> table;
  std::unordered_map<QRgb, uchar> index;
  for (int i = 0; i < 256; ++i) {
    index.emplace(byCount[i].second, static_cast<uchar>(i));
    table.push_back(byCount[i].second);
  }
  // The kept colours that may stand in for a rarer one: all but the inks.
  struct StandIn {
    int r, g, b;
    uchar index;
  };
  // Sorted by red, the search goes outwards from the rare colour's red and stops on each side where the red alone is
  // further than the nearest found; of equally near ones, the first in the table.
  std::vector<StandIn> standIns;
  for (int k = 0; k < 256; ++k)
    if (table[k] != qRgb(0, 0, 0) && table[k] != qRgb(255, 0, 0))
      standIns.push_back({qRed(table[k]), qGreen(table[k]), qBlue(table[k]), static_cast<uchar>(k)});
  std::sort(standIns.begin(), standIns.end(), [](const StandIn& a, const StandIn& b) { return a.r < b.r; });
  for (std::size_t i = 256; i < byCount.size(); ++i) {
    const QRgb c = byCount[i].second;
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    int bestDistance = -1;
    uchar best = 0;
    auto consider = [&](const StandIn& k) {
      const int d = (r - k.r) * (r - k.r) + (g - k.g) * (g - k.g) + (b - k.b) * (b - k.b);
      if (bestDistance < 0 || d < bestDistance || (d == bestDistance && k.index < best))
        bestDistance = d, best = k.index;
    };
    const auto start =
        std::lower_bound(standIns.begin(), standIns.end(), r, [](const StandIn& k, int red) { return k.r < red; });
    for (auto up = start; up != standIns.end() && (bestDistance < 0 || (up->r - r) * (up->r - r) <= bestDistance); ++up)
      consider(*up);
    for (auto down = start; down != standIns.begin();) {
      --down;
      if (bestDistance >= 0 && (r - down->r) * (r - down->r) > bestDistance) break;
      consider(*down);
    }
    index.emplace(c, best);
  }
  std::vector<uchar> byNumber(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) byNumber[i] = index.at(list[i]);
  QImage out(rgb.size(), QImage::Format_Indexed8);
  for (int y = 0; y < rgb.height(); ++y) {
    const uint32_t* from = numbers.data() + std::size_t(y) * w;
    uchar* to = out.scanLine(y);
    for (std::size_t x = 0; x < w; ++x) to[x] = byNumber[from[x]];
  }
  out.setColorTable(table);
  return out;
}

std::string& TheDirectory() {
  static std::string dir;
  return dir;
}

Store& TheStore() {
  static Store store;
  return store;
}

// The whole of a regular file; nothing when it is missing, not a regular file, unreadable or beyond any picture's
// size. It is opened without waiting, so that a named pipe in the set cannot hold up the start.
std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path) {
  constexpr off_t kMaxPictureFile = off_t{64} << 20;
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureFile)
    return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// Reads and decodes one file; a null image when it cannot be read.
QImage ReadFile(Store& s, const std::string& fileName) {
  QImage img;
  if (const DrawerSlot& d = TheDrawer(); d.insteadOfFiles && d.draw) {
    img = d.draw(fileName, 1.0);
    if (img.isNull()) return {};
  } else {
    const std::optional<std::vector<unsigned char>> bytes = ReadBytes(PictureCache::PathOf(fileName));
    if (!bytes) return {};
    ++s.reads;
    img = DecodePlainBitmap(bytes->data(), bytes->size());
    // Other forms of a player's own set go to the general reader.
    if (img.isNull() && !img.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                                  static_cast<qsizetype>(bytes->size()))))
      return {};
  }
  img = Compact(img);
  s.files.emplace(fileName, img);
  return img;
}

QImage Cached(Store& s, const std::string& fileName) {
  if (auto it = s.files.find(fileName); it != s.files.end()) return it->second;
  if (const DrawerSlot& d = TheDrawer(); d.draw && s.drawn.contains(fileName))
    return s.files.emplace(fileName, Compact(d.draw(fileName, 1.0))).first->second;
  return ReadFile(s, fileName);
}

// Lets go of a file's pixels once the picture has been made at another size, if the drawer makes exactly them.
void ForgetIfDrawn(Store& s, const std::string& fileName) {
  auto it = s.files.find(fileName);
  if (it == s.files.end()) return;
  if (!s.drawn.contains(fileName)) {
    const DrawerSlot& d = TheDrawer();
    const QImage own = d.draw ? d.draw(fileName, 1.0) : QImage();
    if (own.isNull() || own.convertToFormat(QImage::Format_RGB32) != it->second.convertToFormat(QImage::Format_RGB32))
      return;
    s.drawn.insert(fileName);
  }
  s.files.erase(it);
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
  void Require(const std::string& fileName) override {
    if (!TheStore().drawn.contains(fileName)) PictureCache::Load(fileName);
  }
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
    if (Preload(name)) continue;
    // A file that is there but holds no picture is left to the control that shows it.
    const QFileInfo f(QDir::current().filePath(QString::fromStdString(PathOf(name))));
    if (!f.isFile() || !f.isReadable()) return f.absoluteFilePath().toStdString();
  }
  return {};
}

QImage PictureCache::Mask(const QImage& picture, QRgb ink) {
  const QRgb white = qRgb(255, 255, 255);
  const QRgb black = qRgb(0, 0, 0);
  auto maskOf = [&](QRgb c) { return (c | 0xFF000000u) == (ink | 0xFF000000u) ? white : black; };
  if (picture.format() == QImage::Format_Indexed8) {
    // The same indices over a table of two colours.
    QImage mask = picture;
    QList<QRgb> table = picture.colorTable();
    for (QRgb& c : table) c = maskOf(c);
    mask.setColorTable(table);
    return mask;
  }
  QImage mask = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < mask.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < mask.width(); ++x) line[x] = maskOf(line[x]);
  }
  return Compact(mask);
}

QImage PictureCache::Pixels(const TPicture& picture) {
  Store& s = TheStore();
  if (!picture.Strips.empty()) {
    if (auto it = s.strips.find(picture.Strips); it != s.strips.end()) return it->second;
    return s.strips.emplace(picture.Strips, Compact(MakeStrips(s, picture.Strips))).first->second;
  }
  if (!picture.Masked) return Cached(s, picture.Name);
  const QRgb ink = 0xFF000000u | picture.Ink;
  const auto key = std::make_pair(picture.Name, ink);
  if (auto it = s.masks.find(key); it != s.masks.end()) return it->second;
  const QImage plain = Cached(s, picture.Name);
  if (plain.isNull()) return {};
  return s.masks.emplace(key, Mask(plain, ink)).first->second;
}

void PictureCache::SetDrawer(Drawer drawer, bool insteadOfFiles) {
  Store& s = TheStore();
  // The files read so far stay, unless the drawer stands for them from now on.
  if (insteadOfFiles || TheDrawer().insteadOfFiles) {
    Clear();
  } else {
    s.sized.clear();
    s.drawn.clear();  // what the old drawer stood for is read from the files again
  }
  TheDrawer() = DrawerSlot{std::move(drawer), insteadOfFiles};
}

const QImage* PictureCache::Sized(const TPicture& picture, double scale) {
  Store& s = TheStore();
  if (s.sizedScale != scale) return nullptr;
  auto it = s.sized.find(picture);
  return it == s.sized.end() ? nullptr : &it->second;
}

QImage PictureCache::MakeSized(const TPicture& picture, double scale) {
  Store& s = TheStore();
  if (s.sizedScale != scale) {
    s.sized.clear();
    s.sizedScale = scale;
  }
  if (auto it = s.sized.find(picture); it != s.sized.end()) return it->second;
  QImage img;
  if (!picture.Strips.empty()) {
    const QImage natural = Pixels(picture);
    img = QImage(Px(natural.width(), scale), Px(natural.height(), scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const TPicture::Strip& strip : picture.Strips) {
      TPicture whole;
      whole.Name = strip.Name;
      const QImage from = MakeSized(whole, scale);
      p.drawImage(QPoint(Px(strip.Left, scale), 0), from, QRect(0, 0, Px(strip.Width, scale), from.height()));
    }
  } else if (picture.Masked) {
    TPicture plain = picture;
    plain.Masked = false;
    plain.Ink = 0;
    const QImage face = MakeSized(plain, scale);
    if (!face.isNull()) img = Mask(face, 0xFF000000u | picture.Ink);
  } else {
    const DrawerSlot& d = TheDrawer();
    if (d.draw) img = d.draw(picture.Name, scale);
    if (!img.isNull()) {
      img = Palettised(img);
      if (scale != 1.0) ForgetIfDrawn(s, picture.Name);
    }
    if (img.isNull()) {
      const QImage natural = Pixels(picture);
      if (!natural.isNull())
        img = natural.scaled(Px(natural.width(), scale), Px(natural.height(), scale), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
  }
  img = Compact(img);
  s.sized.emplace(picture, img);
  return img;
}

int PictureCache::FileReads() { return TheStore().reads; }

bool PictureCache::Holds(const std::string& fileName) { return TheStore().files.contains(fileName); }

void PictureCache::Clear() { TheStore() = Store{}; }

void PictureCache::SetDirectory(const std::string& dir) {
  Clear();
  TheDirectory() = dir;
}

std::string PictureCache::Directory() { return TheDirectory(); }

std::string PictureCache::PathOf(const std::string& fileName) {
  const std::string& dir = TheDirectory();
  if (dir.empty() || fileName.empty() || fileName.front() == '/') return fileName;
  return dir + "/" + fileName;
}

IPictureFiles& PictureCache::Files() {
  static CacheFiles files;
  return files;
}

}  // namespace vcl
