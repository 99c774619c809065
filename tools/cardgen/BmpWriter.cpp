// Writes QImages as uncompressed 24-bit BMP files, the format the game loads its card bitmaps from.
#include "tools/cardgen/BmpWriter.h"

#include <QByteArray>
#include <QSaveFile>

#include <cstdint>
#include <limits>

namespace {

// Builds the whole bitmap in memory, then hands it to the file in a single write. WriteBmp24 works
// out the sizes in 64-bit arithmetic and appends header fields and pixel rows through the Put
// helpers, so the order of those calls is the file layout. Failures report through SetError, which
// tolerates a null `error`.
constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
// 72 dpi; the value is informational only, but some viewers show it.
constexpr std::uint32_t kPixelsPerMetre = 2835;

// Low byte first, as BMP requires, whatever the host's byte order: 0x1234 goes out as 34 12.
void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

void SetError(QString* error, const QString& message) {
  if (error) *error = message;
}

}  // namespace

bool WriteBmp24(const QImage& image, const QString& path, QString* error) {
  if (image.isNull()) {
    SetError(error, QStringLiteral("%1: cannot write an empty image").arg(path));
    return false;
  }

  // Whatever the source format, each pixel becomes one QRgb, which the scan line cast below relies
  // on.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const qint64 width = rgb.width();
  const qint64 height = rgb.height();
  // Rows must fill a multiple of four bytes: 71 pixels need 213 bytes and take 216, leaving 3 of
  // padding.
  const qint64 rowBytes = (width * 3 + 3) / 4 * 4;
  const qint64 pixelBytes = rowBytes * height;
  const qint64 fileSize = kPixelOffset + pixelBytes;
  // The header fields hold 32 bits, so this check has to precede the narrowing casts below, which
  // would silently drop the high bits.
  if (fileSize > std::numeric_limits<std::uint32_t>::max() || width > std::numeric_limits<std::int32_t>::max() ||
      height > std::numeric_limits<std::int32_t>::max()) {
    SetError(error, QStringLiteral("%1: image too large for BMP").arg(path));
    return false;
  }

  QByteArray data;
  data.reserve(static_cast<qsizetype>(fileSize));

  // BITMAPFILEHEADER
  data.append('B');
  data.append('M');
  PutU32(data, static_cast<std::uint32_t>(fileSize));
  PutU16(data, 0);
  PutU16(data, 0);
  PutU32(data, static_cast<std::uint32_t>(kPixelOffset));

  // BITMAPINFOHEADER; a positive height means rows are stored bottom-up.
  PutU32(data, static_cast<std::uint32_t>(kInfoHeaderSize));
  PutU32(data, static_cast<std::uint32_t>(width));
  PutU32(data, static_cast<std::uint32_t>(height));
  PutU16(data, 1);   // planes
  PutU16(data, 24);  // bits per pixel
  PutU32(data, 0);   // BI_RGB, uncompressed
  PutU32(data, static_cast<std::uint32_t>(pixelBytes));
  PutU32(data, kPixelsPerMetre);
  PutU32(data, kPixelsPerMetre);
  PutU32(data, 0);  // colours used
  PutU32(data, 0);  // important colours

  const qint64 padding = rowBytes - width * 3;
  for (qint64 y = height - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(y)));
    for (qint64 x = 0; x < width; ++x) {
      const QRgb px = line[x];
      // BMP stores each pixel as blue, green, red.
      data.append(static_cast<char>(qBlue(px)));
      data.append(static_cast<char>(qGreen(px)));
      data.append(static_cast<char>(qRed(px)));
    }
    for (qint64 p = 0; p < padding; ++p) data.append('\0');
  }

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    SetError(error, QStringLiteral("%1: cannot open for writing: %2").arg(path, file.errorString()));
    return false;
  }
  if (file.write(data) != data.size()) {
    SetError(error, QStringLiteral("%1: write failed: %2").arg(path, file.errorString()));
    file.cancelWriting();
    return false;
  }
  // The target is replaced only here, and an error from flushing buffered data can first show up
  // at this point.
  if (!file.commit()) {
    SetError(error, QStringLiteral("%1: cannot finish writing: %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}
