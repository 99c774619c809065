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
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QSpacerItem>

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

namespace {

// The width a box needs so that the window manager can show its whole title beside the title bar's icon and
// buttons; Qt sizes boxes by their content alone.
int TitleWidth(const QString& title) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QStringLiteral("Tarmelune"), QString::fromStdString(text), QMessageBox::Ok, parent);
  // A message box fixes its own size from its grid; a spacer row across the grid is what widens it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  box.exec();
}

}  // namespace

std::string QtWindows::InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
  QInputDialog box(parent);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextValue(QString::fromStdString(def));
  // The box keeps itself at the size of its layout; a wider prompt label is what widens it.
  if (auto* label = box.findChild<QLabel*>()) label->setMinimumWidth(TitleWidth(box.windowTitle()));
  return box.exec() == QDialog::Accepted ? box.textValue().toStdString() : def;
}

void QtWindows::InfoBox(const std::string& text) { ShowBox(parent, QMessageBox::Information, text); }

void QtWindows::ShowError(const std::string& text) { ShowBox(parent, QMessageBox::Critical, text); }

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
        if (view_->ReportError) view_->ReportError(e.what());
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
  e->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  // Enter belongs to the table's default button wherever the keyboard focus is (the menu bar after Alt and
  // Escape, or no widget at all); keys the focused widget uses itself never get here.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && view_->PressDefaultButton()) return;
  QMainWindow::keyPressEvent(e);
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
