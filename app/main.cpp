// Program start: check the card set, build the main window and the other windows in their order, run.
#include "app/MainWindow.h"
#include "platform/CanberraSound.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSessionManager>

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

  // Asked to end by a signal or by the end of the desktop session, the program closes its window as the player
  // would, so that the game is saved, and then ends. Until the window exists there is nothing to save.
  std::function<void()> closeAndEnd = [] { QCoreApplication::exit(0); };
  TerminationSignals endSignals([&closeAndEnd](int) { closeAndEnd(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, [&closeAndEnd](QSessionManager&) { closeAndEnd(); });

  if (const QString missing = MissingCardFile(); !missing.isEmpty()) {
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

  closeAndEnd = [&program] {
    program->window->close();
    // Leaves every event loop, also that of a modal window which is open at the moment.
    QCoreApplication::exit(0);
  };
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&program] { program->form->FormClose(); });

  program->window->showMaximized();
  return app.exec();
}
