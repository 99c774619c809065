/*
 * Decodes uncompressed 24- and 32-bit BMP data into an opaque image and gives a null image when a
 * check fails. The checks on header, size and offset all come before the pixel loop, which tests
 * no bounds itself.
 */
#include "platform/Bitmap.h"

#include <cstdint>

namespace vcl {

namespace {

// Built byte by byte, low byte first, so neither alignment nor the machine's byte order matters.
std::uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const unsigned char* p) { return U16(p) | (U16(p + 2) << 16); }
std::int32_t S32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::int64_t kMaxSide = 16384;  // far above any card; keeps the arithmetic below small

}  // namespace

QImage DecodePlainBitmap(const unsigned char* data, std::size_t size) {
  if (size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') return {};
  const unsigned char* info = data + kFileHeader;
  const std::uint32_t infoSize = U32(info);
  const std::int64_t width = S32(info + 4);
  const std::int64_t height = S32(info + 8);
  const std::uint32_t planes = U16(info + 12);
  const std::uint32_t bits = U16(info + 14);
  const std::uint32_t compression = U32(info + 16);
  const std::uint32_t colours = U32(info + 32);
  // 0 is BI_RGB; bit fields and palettes are left to the general reader.
  if (infoSize != kInfoHeader || planes != 1 || compression != 0 || colours != 0 || (bits != 24 && bits != 32))
    return {};
  // A negative height means the top row is stored first; in 64 bits even the lowest 32-bit value
  // negates without overflow.
  const bool topDown = height < 0;
  const std::int64_t rows = topDown ? -height : height;
  if (width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide) return {};

  const std::int64_t offset = U32(data + 10);
  const std::int64_t pixelBytes = bits / 8;
  // Rows are padded to four bytes: 5 pixels of 3 bytes take 15, stored as 16.
  const std::int64_t stride = (width * pixelBytes + 3) / 4 * 4;
  // The last row must be there with its padding too.
  if (offset < static_cast<std::int64_t>(kFileHeader + infoSize) || offset > static_cast<std::int64_t>(size) ||
      (static_cast<std::int64_t>(size) - offset) / stride < rows)
    return {};

  QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (std::int64_t y = 0; y < rows; ++y) {
    // Bottom-up with 3 rows, y = 0 reads stored row 2.
    const unsigned char* in = data + offset + (topDown ? y : rows - 1 - y) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    // Stored order is blue, green, red; a fourth byte is skipped and alpha set to 255.
    if (pixelBytes == 3)
      for (std::int64_t x = 0; x < width; ++x, in += 3) out[x] = 0xff000000u | in[2] << 16 | in[1] << 8 | in[0];
    else
      for (std::int64_t x = 0; x < width; ++x, in += 4) out[x] = 0xff000000u | in[2] << 16 | in[1] << 8 | in[0];
  }
  return image;
}

}  // namespace vcl
