// The main window on screen. It forwards menu choices and input to the model and shows what the model holds.
#include "app/MainWindow.h"

#include "dialogs/MischDialog.h"
#include "dialogs/StatistikDialog.h"
#include "dialogs/TextWindowDialog.h"
#include "platform/AccessibleForm.h"
#include "platform/PictureCache.h"
#include "platform/QtBoxes.h"
#include "store/SaveFile.h"
#include "store/SettingsFile.h"
#include "tools/cardgen/CardSet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <optional>

GameNumberReply QtWindows::AskGameNumber(const GameNumberRequest& request) {
  TMisch& dialog = misch.Open(request);
  dialog.Verdicts = nullptr;
  if (tellVerdicts && tellVerdicts()) {
    if (!verdicts) verdicts = ReadVerdictTable();
    if (*verdicts) dialog.Verdicts = &**verdicts;
  }
  return misch.Reply(ShowMischModal(dialog, parent));
}

void QtWindows::ShowStatistik() {
  if (stats) ShowStatistikModal(statistik, *stats, parent);
}

void QtWindows::ShowHelp() {
  if (helptext) ShowTextWindowModal(*helptext, parent);
}

void QtWindows::ShowLizenz() {
  if (lizenztext) ShowTextWindowModal(*lizenztext, parent);
}

std::string QtWindows::InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
  return QtInputBox(parent, caption, prompt, def);
}

void QtWindows::InfoBox(const std::string& text) { QtInfoBox(parent, text); }

void QtWindows::ShowError(const std::string& text) { QtErrorBox(parent, text); }

std::optional<std::string> QtWindows::SaveFileName(const FileDialogRequest& request) {
  return QtFileDialog(parent, request, true);
}

std::optional<std::string> QtWindows::OpenFileName(const FileDialogRequest& request) {
  return QtFileDialog(parent, request, false);
}

bool QtWindows::RetrySave(const std::string& text) {
  return QtRetryBox(parent, text, "&Wiederholen", "&Ohne Speichern beenden");
}

QString WindowSettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tarmelune/tarmelune.conf";
}

namespace {

// The settings as the file holds them, read in one open that cannot wait (the name may be a pipe by the time it is
// opened) and checked on what was opened: nothing when the file is there but no small plain file.
std::optional<SettingsMap> ReadWindowSettings() {
  int error = 0;
  const std::optional<std::string> bytes = ReadWholeFile(QFile::encodeName(WindowSettingsFile()).toStdString(),
                                                         static_cast<size_t>(MaxWindowSettingsSize), &error);
  if (bytes) return ReadSettings(*bytes);
  if (error == ENOENT) return SettingsMap{};
  return std::nullopt;
}

}  // namespace

bool WindowSettingsUsable() { return ReadWindowSettings().has_value(); }

QVariant WindowSetting(const char* key, const QVariant& fallback) {
  const std::optional<SettingsMap> settings = ReadWindowSettings();
  if (!settings) return fallback;
  const auto it = settings->find(key);
  return it == settings->end() ? fallback : QVariant(QString::fromStdString(it->second));
}

void SetWindowSetting(const char* key, const QVariant& value) {
  std::optional<SettingsMap> settings = ReadWindowSettings();
  if (!settings) return;
  (*settings)[key] = value.toString().toStdString();
  const QString name = WindowSettingsFile();
  // A setting that cannot be kept only costs the player the choice at the next start.
  if (QDir().mkpath(QFileInfo(name).path()))
    ReplaceFile(QFile::encodeName(name).toStdString(), WriteSettings(*settings));
}

std::optional<tarmelune::solver::VerdictTable> ReadVerdictTable() {
  const QString app = QCoreApplication::applicationDirPath();
  for (const QString& dir : {app + "/../share/tarmelune", app + "/share/tarmelune"}) {
    int error = 0;
    const std::optional<std::string> text = ReadWholeFile(QFile::encodeName(dir + "/verdicts.txt").toStdString(),
                                                          tarmelune::solver::VerdictTable::MaxFileSize, &error);
    if (text) return tarmelune::solver::VerdictTable::Parse(*text);
    if (error != ENOENT) return std::nullopt;  // there, but not a table that can be read
  }
  return std::nullopt;
}

vcl::PictureCache::Drawer OwnCardDrawer() {
  return [](const std::string& fileName, double scale) -> QImage {
    if (!fileName.starts_with("set/")) return {};
    return DrawCard(QString::fromStdString(fileName.substr(4)), scale);
  };
}

bool IsOwnCardSet(const std::string& dir) {
  if (dir.empty()) return false;
  const QString app = QCoreApplication::applicationDirPath();
  const QString set = QDir(QString::fromStdString(dir)).canonicalPath();
  for (const QString& own : {app + "/../share/tarmelune", app + "/share/tarmelune"})
    if (!set.isEmpty() && QDir(own).canonicalPath() == set) return true;
  return false;
}

MainWindow::MainWindow(TTarmelune& form, IWindows& windows) : form_(form) {
  vcl::InstallAccessibleForms();
  view_ = new vcl::FormView(form, this);
  setCentralWidget(view_);
  view_->AfterEvent = [this] { Sync(); };
  view_->ReportError = [&windows](const std::string& text) { windows.ShowError(text); };
  form.CloseRequested = [this] { close(); };
  qApp->installEventFilter(this);
  view_->TableArea = [&form] { return QSize(form.Geo.TableWidth(), form.Geo.TableHeight()); };
  form.anpassen1->Checked = WindowSetting(FitToWindowKey, false).toBool();
  view_->SetFitToWindow(form.anpassen1->Checked);
  form.FitChanged = [this] {
    view_->SetFitToWindow(form_.anpassen1->Checked);
    SetWindowSetting(FitToWindowKey, static_cast<bool>(form_.anpassen1->Checked));
  };
  form.gleiten1->Checked = WindowSetting(GlideKey, false).toBool();
  form.GlideChanged = [this] { SetWindowSetting(GlideKey, static_cast<bool>(form_.gleiten1->Checked)); };
  if (WindowSetting(OutlookKey, false).toBool()) form.Gewinnbar1->Click();
  form.OutlookChanged = [this] { SetWindowSetting(OutlookKey, static_cast<bool>(form_.Gewinnbar1->Checked)); };
  for (auto& top : form.MainMenu1.Items) AddMenu(menuBar()->addMenu(QString::fromStdString(top->Caption)), *top);
  if (form.Kartenstapel)
    setWindowIcon(QIcon(QPixmap::fromImage(vcl::PictureCache::Pixels(form.Kartenstapel->Picture))));
  resize(form.ClientWidth, form.ClientHeight + menuBar()->sizeHint().height());
  move(254, 139);
  Sync();
}

void MainWindow::AddMenu(QMenu* menu, vcl::TMenuItem& parentItem) {
  for (auto& child : parentItem.Items) {
    vcl::TMenuItem* item = child.get();
    QAction* a = menu->addAction(QString::fromStdString(item->Caption));
    if (!item->ShortCut.empty()) {
      // Bound to the main window: a modal window in front keeps its keys to itself.
      a->setShortcut(QKeySequence(QString::fromStdString(item->ShortCut)));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setCheckable(item->Checkable);
    connect(a, &QAction::triggered, this, [this, item] {
      view_->Run([this, item] {
        // A menu choice ends a drag that is still pending, as a lost mouse capture would.
        form_.CancelDrag();
        if (item != form_.Tipp1 && item != form_.Lsungvorspielen1) form_.Hints->Stop();
        form_.InputArrived();
        item->Click();
      });
      // A choice may change the layout or the scale: the whole table is drawn again.
      view_->Refresh();
    });
    actions_[item] = a;
  }
}

void MainWindow::Sync() {
  for (auto& [item, action] : actions_) {
    action->setEnabled(item->IsEnabled());
    if (action->isCheckable()) action->setChecked(item->Checked);
  }
  setWindowTitle(QString::fromStdString(form_.Caption));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  form_.CancelDrag();
  form_.FormClose();
  e->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if ((t == QEvent::MouseButtonPress || t == QEvent::KeyPress) && form_.Hints->Busy()) {
    view_->Run([this] { form_.StopHintsForInput(); });
    // Posted: it runs once the stopping input has gone wherever it goes.
    QTimer::singleShot(0, this, [this] { form_.InputHandled(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  // Enter belongs to the table's default button wherever the keyboard focus is (the menu bar after Alt and
  // Escape, or no widget at all); keys the focused widget uses itself never get here.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && view_->PressDefaultButton()) return;
  QMainWindow::keyPressEvent(e);
}

Program::Program(IWindows& windows, IClock& clock, ISound& sound) {
  vcl::InstallLabelMetrics();
  // The table shows the card set through the picture cache, which also tells the start of a file it cannot read.
  vcl::TImage::Files = &vcl::PictureCache::Files();
  // The program's own set is drawn anew at the size it shows at; a player's own set is scaled.
  if (IsOwnCardSet(vcl::PictureCache::Directory())) vcl::PictureCache::SetDrawer(OwnCardDrawer());
  form = std::make_unique<TTarmelune>(windows, clock, sound);
  // The timers' ticks and the solver's answers change the table as a press does, and go the same way in.
  const auto throughTheView = [this](const std::function<void()>& change) {
    if (window)
      window->View()->Run(change);
    else
      change();
  };
  timer = std::make_unique<vcl::QtTimerBackend>(form->Timer1, throughTheView);
  form->Timer1.SetBackend(timer.get());
  playTimer = std::make_unique<vcl::QtTimerBackend>(form->PlayTimer, throughTheView);
  form->PlayTimer.SetBackend(playTimer.get());
  solver.Deliver = throughTheView;
  form->SetSolverRunner(&solver);
  outlookSolver.Deliver = throughTheView;
  outlookSolver.BusyCursor = false;
  form->SetOutlookRunner(&outlookSolver);
  form->FormCreate();
  window = std::make_unique<MainWindow>(*form, windows);
}

Program::~Program() {
  if (form) {
    form->Timer1.SetBackend(nullptr);
    form->PlayTimer.SetBackend(nullptr);
    form->SetSolverRunner(nullptr);
    form->SetOutlookRunner(nullptr);
  }
}
