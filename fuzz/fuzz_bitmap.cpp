// The card-set bitmap decoder against Qt's own reader: whatever it accepts, Qt must read to the same pixels, and
// nothing it is given may make it read outside the bytes.
#include "platform/Bitmap.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage ours = vcl::DecodePlainBitmap(data, size);
  if (ours.isNull()) return 0;
  QImage theirs;
  if (!theirs.loadFromData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), "BMP"))
    std::abort();
  if (theirs.convertToFormat(QImage::Format_RGB32) != ours) std::abort();
  return 0;
}
