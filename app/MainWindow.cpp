// The main window on screen. It forwards menu choices and input to the model and shows what the model holds.
#include "app/MainWindow.h"

#include "dialogs/MischDialog.h"
#include "dialogs/StatistikDialog.h"
#include "dialogs/TextWindowDialog.h"
#include "store/Statistics.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>

vcl::TModalResult QtWindows::ShowMisch(TMisch& dialog) { return ShowMischModal(dialog, parent); }

void QtWindows::ShowStatistik() {
  if (stats) tarmelune::ShowStatistikModal(statistik, *stats, parent);
}

void QtWindows::ShowHelp() {
  if (helptext) ShowTextWindowModal(*helptext, parent);
}

void QtWindows::ShowLizenz() {
  if (lizenztext) ShowTextWindowModal(*lizenztext, parent);
}

std::string QtWindows::InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, QString::fromStdString(caption), QString::fromStdString(prompt),
                                             QLineEdit::Normal, QString::fromStdString(def), &ok);
  return ok ? text.toStdString() : def;
}

void QtWindows::InfoBox(const std::string& text) {
  QMessageBox::information(parent, QStringLiteral("Tarmelune"), QString::fromStdString(text));
}

void QtWindows::ShowError(const std::string& text) {
  QMessageBox::critical(parent, QStringLiteral("Tarmelune"), QString::fromStdString(text));
}

namespace {

// "Textfile|*.txt" becomes "Textfile (*.txt)"; several pairs are separated by ";;".
QString QtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out.join(";;");
}

std::optional<std::string> RunFileDialog(QWidget* parent, const FileDialogSpec& spec, bool save) {
  QFileDialog dialog(parent, QString::fromStdString(spec.Title), QString(), QtFilter(spec.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : (spec.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (!spec.DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(spec.DefaultExt));
  if (!spec.FileName.empty()) dialog.selectFile(QString::fromStdString(spec.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> QtWindows::SaveFileName(const FileDialogSpec& spec) {
  return RunFileDialog(parent, spec, true);
}

std::optional<std::string> QtWindows::OpenFileName(const FileDialogSpec& spec) {
  return RunFileDialog(parent, spec, false);
}

uint32_t SystemClock::MillisecondsOfDayUtc() {
  return static_cast<uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

std::string SystemClock::WinStamp() {
  const QDateTime now = QDateTime::currentDateTime();
  return tarmelune::FormatWinStamp(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                   now.time().minute());
}

MainWindow::MainWindow(TTarmelune& form, IWindows& windows) : form_(form) {
  view_ = new vcl::FormView(form, this);
  setCentralWidget(view_);
  view_->AfterEvent = [this] { Sync(); };
  view_->ReportError = [&windows](const std::string& text) { windows.ShowError(text); };
  form.CloseRequested = [this] { close(); };
  for (auto& top : form.MainMenu1.Items) AddMenu(menuBar()->addMenu(QString::fromStdString(top->Caption)), *top);
  if (form.Kartenstapel) setWindowIcon(QIcon(QPixmap::fromImage(form.Kartenstapel->Picture)));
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
    a->setCheckable(item->Name == "erweitert" || item->Name == "auchaufLeer" || item->Name == "beimBeendenspeichern1" ||
                    item->Name == "engeAuslage1" || item->Name == "nachnamenfragen");
    connect(a, &QAction::triggered, this, [this, item] {
      // A menu choice ends a drag that is still pending, as a lost mouse capture would.
      form_.CancelDrag();
      try {
        item->Click();
      } catch (const vcl::EFOpenError& e) {
        QMessageBox::critical(this, QStringLiteral("Tarmelune"), QString::fromUtf8(e.what()));
      }
      Sync();
      view_->Refresh();
    });
    actions_[item] = a;
  }
}

void MainWindow::Sync() {
  for (auto& [item, action] : actions_) {
    action->setEnabled(item->Enabled);
    if (action->isCheckable()) action->setChecked(item->Checked);
  }
  setWindowTitle(QString::fromStdString(form_.Caption));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  form_.CancelDrag();
  form_.FormClose();
  e->accept();
}

Program::Program(IWindows& windows, IClock& clock, ISound& sound) {
  vcl::InstallLabelMetrics();
  form = std::make_unique<TTarmelune>(windows, clock, sound);
  timer = std::make_unique<vcl::QtTimerBackend>(form->Timer1, [this] {
    if (window) window->View()->Refresh();
  });
  form->Timer1.SetBackend(timer.get());
  form->FormCreate();
  window = std::make_unique<MainWindow>(*form, windows);
}

Program::~Program() {
  if (form) form->Timer1.SetBackend(nullptr);
}
