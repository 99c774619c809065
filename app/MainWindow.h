// The main window on screen: the table view, the menu bound to the menu model, and the windows it opens.
#pragma once

#include "app/SolverRunner.h"
#include "app/Tarmelune.h"
#include "dialogs/Misch.h"
#include "dialogs/Statistik.h"
#include "dialogs/TextWindow.h"
#include "platform/FormView.h"
#include "platform/PictureCache.h"
#include "solver/VerdictTable.h"

#include <QMainWindow>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QMenu;

// The modal windows and boxes, shown with Qt.
class QtWindows : public IWindows {
 public:
  QWidget* parent = nullptr;
  const Statistics* stats = nullptr;
  TStatistik statistik;
  std::unique_ptr<TTextWindow> helptext, lizenztext;
  MischSession misch;
  // Whether the game-number dialog tells which deals can be won, and the table it reads then (at its first use).
  std::function<bool()> tellVerdicts;
  std::optional<std::optional<tarmelune::solver::VerdictTable>> verdicts;

  GameNumberReply AskGameNumber(const GameNumberRequest& request) override;
  void ShowStatistik() override;
  void ShowHelp() override;
  void ShowLizenz() override;
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override;
  void InfoBox(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
  std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
  bool RetrySave(const std::string& text) override;
};

// The window's own settings, apart from the game file: ${XDG_CONFIG_HOME:-~/.config}/tarmelune/tarmelune.conf.
QString WindowSettingsFile();
// A settings file the program may read and write: missing, or a plain file no larger than any it writes. Anything
// else (a pipe, a device, a file of megabytes) is left alone, and the defaults hold.
bool WindowSettingsUsable();
inline constexpr qint64 MaxWindowSettingsSize = 64 * 1024;
QVariant WindowSetting(const char* key, const QVariant& fallback);
void SetWindowSetting(const char* key, const QVariant& value);
inline constexpr const char* FitToWindowKey = "TischAnsFensterAnpassen";
inline constexpr const char* GlideKey = "KartenGleitenLassen";
inline constexpr const char* OutlookKey = "GewinnbarkeitAnzeigen";
// The table of which deals can be won, installed with the program (../share/tarmelune/verdicts.txt beside it, or
// share/tarmelune in the build tree); nothing when it is missing, no small plain file, or damaged.
std::optional<tarmelune::solver::VerdictTable> ReadVerdictTable();

// Draws the faces and the back of the program's own card set at any size, from the generator's design.
vcl::PictureCache::Drawer OwnCardDrawer();
// Whether the card set below `dir` is the one installed with the program (beside it, or in ../share), not a
// player's own set in the data directory.
bool IsOwnCardSet(const std::string& dir);

class MainWindow : public QMainWindow {
 public:
  MainWindow(TTarmelune& form, IWindows& windows);

  void Sync();  // brings menu ticks, enabled states and the caption in line with the model
  vcl::FormView* View() { return view_; }

 protected:
  void closeEvent(QCloseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  // Any press or key, wherever it goes, stops the solver's search or its playing out.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddMenu(QMenu* menu, vcl::TMenuItem& item);

  TTarmelune& form_;
  vcl::FormView* view_;
  std::map<vcl::TMenuItem*, QAction*> actions_;
};

// The main-window model, its timer and its window, built and wired the way the program runs them.
struct Program {
  // Runs the start sequence; a card picture that cannot be read raises EFOpenError.
  Program(IWindows& windows, IClock& clock, ISound& sound);
  ~Program();

  // The runner outlives the form, whose searches it may still be running, also when the start fails half-way.
  QtSolverRunner solver;
  QtSolverRunner outlookSolver;  // the checks of "&Gewinnbarkeit anzeigen", apart from the hint's searches
  std::unique_ptr<TTarmelune> form;
  std::unique_ptr<vcl::QtTimerBackend> timer, playTimer;
  std::unique_ptr<MainWindow> window;
};
