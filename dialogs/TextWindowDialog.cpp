// Modal, resizable Qt dialog that displays the help or licence text.
#include "dialogs/TextWindowDialog.h"

#include <QDialog>
#include <QFont>
#include <QPalette>
#include <QTextBrowser>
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

  auto* view = new QTextBrowser(&dialog);
  view->setReadOnly(true);
  view->setOpenLinks(false);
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
  view->document()->setDefaultFont(font);
  view->setHtml(QString::fromStdString(vcl::ToHtml(window.Content, font.pixelSize())));

  layout->addWidget(view);
  dialog.exec();
}
