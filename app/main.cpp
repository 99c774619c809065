// Program start: check the card set, build the main window and the other windows in their order, run.
#include "app/MainWindow.h"
#include "platform/CanberraSound.h"
#include "platform/SystemClock.h"
#include "table/Card.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarmelune");

  // The check reads every picture of the set, so the table is built without touching the disk again.
  if (const QString missing = QString::fromStdString(ReadCardSet()); !missing.isEmpty()) {
    QMessageBox::critical(nullptr, "Tarmelune",
                          QString("Der Kartensatz fehlt oder ist unvollständig.\n\nNicht gefunden: %1\n\n"
                                  "Gesucht im Verzeichnis: %2")
                              .arg(missing, QDir::current().absoluteFilePath("set")));
    return 1;
  }

  QtWindows windows;
  SystemClock clock;
  CanberraSound sound;

  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(windows, clock, sound);
  } catch (const vcl::EFOpenError& e) {
    QMessageBox::critical(nullptr, "Tarmelune", QString::fromUtf8(e.what()));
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
