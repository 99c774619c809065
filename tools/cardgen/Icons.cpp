// The program's icon in the sizes of the hicolor theme, drawn from the card back.
#include "tools/cardgen/Icons.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace {

// Scales the card back to the full height of a square transparent icon, centres it and clips it to
// rounded corners. WriteIcons repeats this for each size and stops at the first failure, leaving
// the icons already written in place.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

QImage RenderIcon(const QImage& back, int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  if (back.isNull() || size <= 0) return icon;
  const int height = size;
  // Keeps the proportions, rounding to nearest by adding half the divisor: a 71 × 96 back at size
  // 48 gives (3408 + 48) / 96 = 36. The minimum of 1 keeps a very narrow picture visible.
  const int width = std::max(1, (back.width() * height + back.height() / 2) / back.height());
  const QRectF target((size - width) / 2.0, 0, width, height);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath rounded;
  const double radius = std::max(1.0, size / 16.0);
  rounded.addRoundedRect(target, radius, radius);
  p.setClipPath(rounded);
  p.drawImage(target, back);
  return icon;
}

bool WriteIcons(const QImage& back, const QString& dir, QString* error) {
  for (int size : kSizes) {
    const QString folder = QDir(dir).filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
    if (!QDir().mkpath(folder)) {
      if (error) *error = QStringLiteral("%1: cannot create folder").arg(folder);
      return false;
    }
    const QString file = QDir(folder).filePath(QStringLiteral("tarmelune.png"));
    if (!RenderIcon(back, size).save(file, "PNG")) {
      if (error) *error = QStringLiteral("%1: cannot write").arg(file);
      return false;
    }
  }
  return true;
}
