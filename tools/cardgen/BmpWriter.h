// Writes QImages as uncompressed 24-bit BMP files, the format the game loads its card bitmaps from.
#pragma once

#include <QImage>
#include <QString>

// Writes `image` to `path` as a bottom-up 24-bit BMP. The data goes to a temporary file beside the
// target that is renamed into place only when complete, so a failed run never leaves a truncated
// bitmap behind. Returns false (with a reason in *error, if given) on a null image or any I/O failure.
bool WriteBmp24(const QImage& image, const QString& path, QString* error = nullptr);
