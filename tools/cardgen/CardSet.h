// Draws the game's deck (52 faces and one back) and stores it as 24-bit BMP files.
#pragma once

#include <QImage>
#include <QString>

namespace cardset {

inline constexpr int kCardWidth = 71;
inline constexpr int kCardHeight = 96;

}  // namespace cardset

// Draws all 53 card bitmaps into <dir>/set/ (c1.bmp .. s13.bmp and back.bmp), creating the folder
// if needed and replacing older files. Needs a QGuiApplication, because text drawing uses the
// font database. On failure returns false and, if `error` is given, says why.
bool WriteCardSet(const QString& dir, QString* error);

// One card of the set ("h12.bmp", "back.bmp", ...) drawn at `scale` times the stored size, round(71 × scale) by
// round(96 × scale) pixels, for a screen that shows the cards larger: the same design with its lines and glyphs
// drawn at that size. Scale 1 gives the stored picture. A null image for a name outside the set or without a
// QGuiApplication.
QImage DrawCard(const QString& fileName, double scale);
