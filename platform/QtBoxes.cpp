// The platform's modal boxes on Qt. Each box carries the program's name as its title.
#include "platform/QtBoxes.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The width a box needs so that the window manager can show its whole title beside the title bar's icon and
// buttons; Qt sizes boxes by their content alone.
int TitleWidth(const QString& title) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void WidenForTitle(QMessageBox& box) {
  // A message box fixes its own size from its grid; a spacer row across the grid is what widens it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QStringLiteral("Tarmelune"), QString::fromStdString(text), QMessageBox::Ok, parent);
  WidenForTitle(box);
  box.exec();
}

}  // namespace

std::string QtInputBox(QWidget* parent, const std::string& caption, const std::string& prompt, const std::string& def) {
  QInputDialog box(parent);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextValue(QString::fromStdString(def));
  // The box keeps itself at the size of its layout; a wider prompt label is what widens it.
  if (auto* label = box.findChild<QLabel*>()) label->setMinimumWidth(TitleWidth(box.windowTitle()));
  return box.exec() == QDialog::Accepted ? box.textValue().toStdString() : def;
}

void QtInfoBox(QWidget* parent, const std::string& text) { ShowBox(parent, QMessageBox::Information, text); }

void QtErrorBox(QWidget* parent, const std::string& text) { ShowBox(parent, QMessageBox::Critical, text); }

bool QtRetryBox(QWidget* parent, const std::string& text, const std::string& retry, const std::string& giveUp) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarmelune"), QString::fromStdString(text),
                  QMessageBox::NoButton, parent);
  QPushButton* again = box.addButton(QString::fromStdString(retry), QMessageBox::AcceptRole);
  QPushButton* end = box.addButton(QString::fromStdString(giveUp), QMessageBox::RejectRole);
  box.setDefaultButton(again);
  box.setEscapeButton(end);
  WidenForTitle(box);
  box.exec();
  return box.clickedButton() == again;
}

namespace {

// "Textfile|*.txt" becomes "Textfile (*.txt)"; several pairs are separated by ";;".
QString QtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out.join(";;");
}

}  // namespace

std::optional<std::string> QtFileDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
  QFileDialog dialog(parent, QString::fromStdString(request.Title), QString(), QtFilter(request.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving replaces the chosen file without asking, as every save of the game does.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
  dialog.setFileMode(save ? QFileDialog::AnyFile
                          : (request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExt));
  if (!request.FileName.empty()) dialog.selectFile(QString::fromStdString(request.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}
