// Modal, resizable Qt dialog that displays the help or licence text.
#include "dialogs/TextWindowDialog.h"

#include <QDialog>
#include <QFont>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

void ShowTextWindowModal(const TTextWindow& window, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString(window.Caption));
  dialog.setGeometry(window.Left, window.Top, window.Width, window.Height);
  dialog.setSizeGripEnabled(true);
  dialog.setBackgroundRole(QPalette::Button);
  dialog.setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);

  // The plain-text view lays out only the lines it shows, so a long file opens as fast as a short one; it still
  // shows bold, italic, underline and sizes.
  auto* view = new QPlainTextEdit(&dialog);
  view->setReadOnly(true);
  // A screen reader reads the text itself through the view; the view goes by the window's title.
  view->setAccessibleName(QString::fromStdString(window.Caption));
  // Read-only, but the keys still move through the text (Ctrl+End, Page Down) and select it.
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The text sits on the button face like the rest of the window, not on a white page.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  view->setPalette(palette);

  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(window.FontHeight > 0 ? window.FontHeight : 12);
  view->setFont(font);

  // The window's document is shown as it is, laid out the view's way (the document frees a layout it had).
  QTextDocument& document = window.Content();
  document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
  document.setDefaultFont(font);
  view->setDocument(&document);

  layout->addWidget(view);
  dialog.exec();
}
