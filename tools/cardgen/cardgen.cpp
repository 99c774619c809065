// Command-line tool that draws the game's card bitmaps: cardgen <output-dir> writes <output-dir>/set/*.bmp;
// with --icons <icon-dir> it also draws the program's icon from the back into <icon-dir>/hicolor/.
#include "tools/cardgen/CardSet.h"
#include "tools/cardgen/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  // Drawing needs no screen; this keeps the tool usable on build machines without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QStringList args = QGuiApplication::arguments();
  const bool icons = args.size() == 4 && args.at(2) == QStringLiteral("--icons");
  if (args.size() != 2 && !icons) {
    std::fprintf(stderr, "usage: cardgen <output-dir> [--icons <icon-dir>]\n");
    return 2;
  }

  QString error;
  if (!WriteCardSet(args.at(1), &error)) {
    std::fprintf(stderr, "cardgen: %s\n", qUtf8Printable(error));
    return 1;
  }
  if (icons) {
    const QImage back(QDir(args.at(1)).filePath(QStringLiteral("set/back.bmp")));
    if (back.isNull() || !WriteIcons(back, args.at(3), &error)) {
      std::fprintf(stderr, "cardgen: %s\n", qUtf8Printable(error.isEmpty() ? QStringLiteral("no card back") : error));
      return 1;
    }
  }
  return 0;
}
