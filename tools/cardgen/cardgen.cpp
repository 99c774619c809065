// Command-line tool that draws the game's card bitmaps: cardgen <output-dir> writes <output-dir>/set/*.bmp.
#include "tools/cardgen/CardSet.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  // Drawing needs no screen; this keeps the tool usable on build machines without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: cardgen <output-dir>\n");
    return 2;
  }

  QString error;
  if (!WriteCardSet(args.at(1), &error)) {
    std::fprintf(stderr, "cardgen: %s\n", qUtf8Printable(error));
    return 1;
  }
  return 0;
}
