// The program's icon in the sizes of the hicolor theme, drawn from the card back.
#pragma once

#include <QImage>
#include <QString>

// Square icons of the given edge length: the card back scaled to the full height, centred on a transparent field,
// with rounded corners.
QImage RenderIcon(const QImage& back, int size);

// Writes <dir>/hicolor/<n>x<n>/apps/tarmelune.png for every size of the theme that desktops look up.
bool WriteIcons(const QImage& back, const QString& dir, QString* error);
