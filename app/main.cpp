// Program start: check the card set, build the main window and the other windows in their order, run.
#include "app/MainWindow.h"
#include "platform/CanberraSound.h"
#include "platform/German.h"
#include "platform/SoundFiles.h"
#include "platform/Style.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The first card picture that is missing or unreadable, or an empty string when the set is complete.
QString MissingCardFile() {
  QStringList names{"back.bmp"};
  for (const char* suit : {"c", "d", "h", "s"})
    for (int rank = 1; rank <= 13; ++rank) names << QString("%1%2.bmp").arg(suit).arg(rank);
  for (const QString& name : names) {
    const QFileInfo f(QDir::current().filePath("set/" + name));
    if (!f.isFile() || !f.isReadable()) return f.absoluteFilePath();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarmelune");
  UseGerman();
  InstallOkGlyph();

  if (const QString missing = MissingCardFile(); !missing.isEmpty()) {
    QMessageBox::critical(nullptr, "Tarmelune",
                          QString("Der Kartensatz fehlt oder ist unvollständig.\n\nNicht gefunden: %1\n\n"
                                  "Gesucht im Verzeichnis: %2")
                              .arg(missing, QDir::current().absoluteFilePath("set")));
    return 1;
  }

  QtWindows windows;
  SystemClock clock;
  CanberraSound sound(OwnSoundDir(QCoreApplication::applicationDirPath().toStdString()));

  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(windows, clock, sound);
  } catch (const vcl::EFOpenError& e) {
    windows.ShowError(e.what());
    return 1;
  }
  windows.stats = &program->form->G->Stats;
  windows.parent = program->window.get();

  // The other windows, in their order; the help and terms texts read their files now.
  windows.helptext = std::make_unique<TTextWindow>(MakeHelptext());
  windows.lizenztext = std::make_unique<TTextWindow>(MakeLizenztext());

  program->window->showMaximized();
  return app.exec();
}
