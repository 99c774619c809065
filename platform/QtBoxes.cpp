// The platform's modal boxes on Qt. Each box carries the program's name as its title.
#include "platform/QtBoxes.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

std::string QtInputBox(QWidget* parent, const std::string& caption, const std::string& prompt, const std::string& def) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, QString::fromStdString(caption), QString::fromStdString(prompt),
                                             QLineEdit::Normal, QString::fromStdString(def), &ok);
  return ok ? text.toStdString() : def;
}

void QtInfoBox(QWidget* parent, const std::string& text) {
  QMessageBox::information(parent, QStringLiteral("Tarmelune"), QString::fromStdString(text));
}

void QtErrorBox(QWidget* parent, const std::string& text) {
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

}  // namespace

std::optional<std::string> QtFileDialog(QWidget* parent, const FileDialogSpec& spec, bool save) {
  QFileDialog dialog(parent, QString::fromStdString(spec.Title), QString(), QtFilter(spec.Filter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : (spec.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (!spec.DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(spec.DefaultExt));
  if (!spec.FileName.empty()) dialog.selectFile(QString::fromStdString(spec.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}
