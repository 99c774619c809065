// Bitmap files as card sets come: the plain uncompressed Windows bitmap, decoded in one pass.
#pragma once

#include <QImage>

#include <cstddef>

namespace vcl {

// Decodes a Windows bitmap with the 40-byte info header, no compression, 24 or 32 bits a pixel, stored
// bottom-up or top-down, into an RGB32 image; the fourth byte of a 32-bit pixel is ignored. Anything else
// (another header, a palette, compression, sizes that do not fit the data) gives a null image, so that the caller
// can hand the bytes to the general image reader.
QImage DecodePlainBitmap(const unsigned char* data, std::size_t size);

}  // namespace vcl
