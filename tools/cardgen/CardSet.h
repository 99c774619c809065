// Draws the game's deck (52 faces and one back) and stores it as 24-bit BMP files.
#pragma once

#include <QString>

namespace cardset {

inline constexpr int kCardWidth = 71;
inline constexpr int kCardHeight = 96;

}  // namespace cardset

// Draws all 53 card bitmaps into <dir>/set/ (c1.bmp .. s13.bmp and back.bmp), creating the folder
// if needed and replacing older files. Needs a QGuiApplication, because text drawing uses the
// font database. On failure returns false and, if `error` is given, says why.
bool WriteCardSet(const QString& dir, QString* error);
