// Program start: read the command line, move into the player's data directory, find the card set, build the main
// window and the other windows in their order, run.
#include "app/MainWindow.h"
#include "platform/CanberraSound.h"
#include "platform/German.h"
#include "platform/PictureCache.h"
#include "platform/SingleInstance.h"
#include "platform/SoundFiles.h"
#include "platform/Style.h"
#include "platform/SystemClock.h"
#include "platform/TerminationSignals.h"
#include "table/Card.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <optional>

#ifndef TARMELUNE_VERSION
#define TARMELUNE_VERSION "1.0"
#endif

namespace {

// ${XDG_DATA_HOME:-~/.local/share}/tarmelune; a value that is not an absolute path is ignored, as the base
// directory rules say.
QString DataDirectory() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.local/share";
  return QDir::cleanPath(base + "/tarmelune");
}

// Where a card set may lie: the player's own in the data directory first, then the one installed with the
// program (../share/tarmelune beside bin/), then the one drawn into the build tree.
QStringList CardSetDirectories(const QString& data) {
  const QString app = QCoreApplication::applicationDirPath();
  return {data, QDir::cleanPath(app + "/../share/tarmelune"), QDir::cleanPath(app + "/share/tarmelune")};
}

// Reads the command line before any window system is touched, so that --help and --version work without a
// display. Returns the exit status when the program should end now.
std::optional<int> ReadCommandLine(int argc, char** argv) {
  // A plain start has nothing to read, and spares itself a second application object.
  if (argc <= 1) return std::nullopt;
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName("tarmelune");
  UseGerman();
  QCoreApplication::setApplicationVersion(TARMELUNE_VERSION);
  QCommandLineParser parser;
  parser.setApplicationDescription("Tarmelune, eine Patience mit zwei Kartenspielen.");
  const QCommandLineOption help({"h", "help"}, "Zeigt diese Hilfe an und beendet das Programm.");
  const QCommandLineOption version({"v", "version"}, "Zeigt die Version an und beendet das Programm.");
  parser.addOption(help);
  parser.addOption(version);
  const char* const hint = "Mit --help werden die Optionen angezeigt.";
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "tarmelune: %s\n%s\n", qUtf8Printable(parser.errorText()), hint);
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "tarmelune: Unerwartetes Argument: %s\n%s\n",
                 qUtf8Printable(parser.positionalArguments().first()), hint);
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qUtf8Printable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("tarmelune %s\n", TARMELUNE_VERSION);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = ReadCommandLine(argc, argv)) return *status;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarmelune");
  QApplication::setApplicationVersion(TARMELUNE_VERSION);
  UseGerman();
  InstallOkGlyph();

  // Asked to end by a signal or by the end of the desktop session, the program closes its window as the player
  // would, so that the game is saved, and then ends; also when a modal window is open, whose event loop the exit
  // leaves. Until the window exists there is nothing to save.
  QtWindows windows;
  std::unique_ptr<Program> program;
  bool ending = false;
  const auto endFromOutside = [&program, &ending] {
    ending = true;
    if (program) {
      program->form->FormClose(TTarmelune::CloseBy::Outside);
      program->window->close();
    }
    QCoreApplication::exit(0);
  };
  TerminationSignals endSignals([&endFromOutside](int) { endFromOutside(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest,
                   [&endFromOutside](QSessionManager&) { endFromOutside(); });

  // Every relative name of the game (the game file, the help and terms texts) lives in the data directory.
  const QString data = DataDirectory();
  if (!QDir().mkpath(data) || !QDir::setCurrent(data)) {
    windows.ShowError(QString("Das Datenverzeichnis kann nicht angelegt werden:\n%1").arg(data).toStdString());
    return 1;
  }

  // One game at a time on one game file: a second run would write its statistics over the first one's bookings,
  // whichever closes last. A second start says so and calls the running window forward instead.
  SingleInstance instance(".");
  if (!instance.First()) {
    windows.InfoBox("Tarmelune läuft bereits.\n\nDas Fenster des laufenden Spiels wird nach vorn geholt.");
    // The knock waits a second at most, and not at all once the program is asked to end.
    if (!ending) instance.Knock(endSignals.PendingFd());
    return 0;
  }

  // The check reads every picture of the set, so the table is built without touching the disk again.
  const QStringList searched = CardSetDirectories(data);
  std::string missing;
  for (const QString& dir : searched) {
    vcl::PictureCache::SetDirectory(dir.toStdString());
    const std::string first = vcl::PictureCache::ReadAll(CardSetFiles());
    if (first.empty()) {
      missing.clear();
      break;
    }
    if (missing.empty()) missing = first;
  }
  if (!missing.empty()) {
    QStringList where;
    for (const QString& dir : searched) where << QDir(dir).filePath("set");
    windows.ShowError(QString("Der Kartensatz fehlt oder ist unvollständig.\n\nNicht gefunden: %1\n\nGesucht in:\n%2")
                          .arg(QString::fromStdString(missing), where.join('\n'))
                          .toStdString());
    return 1;
  }

  SystemClock clock;
  CanberraSound sound(OwnSoundDir(QCoreApplication::applicationDirPath().toStdString()));

  try {
    program = std::make_unique<Program>(windows, clock, sound);
  } catch (const vcl::EFOpenError& e) {
    windows.ShowError(e.what());
    return 1;
  }
  instance.OnKnock([&program] {
    QWidget* window = program->window.get();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
  });
  windows.stats = &program->form->TheGame->Stats;
  // The verdict table holds for the plain rules: with another rule ticked the dialog tells nothing.
  windows.tellVerdicts = [&program] {
    const TTarmelune& form = *program->form;
    return form.Gewinnbar1->Checked && !form.TheGame->Options.Extended && !form.TheGame->Options.DealOnEmpty;
  };
  windows.parent = program->window.get();

  // The other windows, in their order; the help and terms texts read their files now.
  windows.helptext = std::make_unique<TTextWindow>(MakeHelptext());
  windows.lizenztext = std::make_unique<TTextWindow>(MakeLizenztext());

  // Whatever else ends the event loop still saves, once.
  QObject::connect(&app, &QCoreApplication::aboutToQuit,
                   [&program] { program->form->FormClose(TTarmelune::CloseBy::Outside); });

  program->window->showMaximized();
  // What the start found is said once the window is up, from the event loop, so that a signal meanwhile still
  // finds the window to close.
  QTimer::singleShot(0, program->window.get(), [&program, &windows] {
    for (const std::string& note : program->form->StartNotes) windows.ShowError(note);
  });
  return app.exec();
}
