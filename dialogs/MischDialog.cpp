// The game-number dialog on screen. Every decision lives in the model; this window only shows and forwards.
#include "dialogs/MischDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

enum { ResultCancel = 0, ResultOk = 1, ResultRetry = 2 };

class NumberField : public QLineEdit {
 public:
  NumberField(TSpinEdit& model, std::function<void()> onEnter, QWidget* parent)
      : QLineEdit(parent), model_(model), onEnter_(std::move(onEnter)) {
    connect(this, &QLineEdit::textEdited, [this](const QString& t) {
      model_.Text = t.toStdString();
      if (Shown) Shown();
    });
  }
  void Show() {
    setText(QString::fromStdString(model_.Text));
    if (Shown) Shown();
  }
  std::function<void()> Shown;  // the field's text changed, by typing or from the model
  bool armed = false;           // the first focus comes from opening the dialog, which the model already handled

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    if (armed && onEnter_) onEnter_();
    armed = true;
  }
  void focusOutEvent(QFocusEvent* e) override {
    model_.Exit();
    Show();
    QLineEdit::focusOutEvent(e);
  }

 private:
  TSpinEdit& model_;
  std::function<void()> onEnter_;
};

}  // namespace

vcl::TModalResult ShowMischModal(TMisch& model, QWidget* parent) {
  QDialog dlg(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dlg.setWindowTitle(QString::fromStdString(model.Caption));
  dlg.setGeometry(285, 397, 274, 191);
  dlg.setFixedSize(274, 191);

  auto* field = new NumberField(
      model.Spielnummer, [&model] { model.OKBtnClick(); }, &dlg);
  field->setGeometry(93, 58, 97 - 18, 26);
  // The field has no label of its own; a screen reader names it by this.
  field->setAccessibleName(QStringLiteral("Spielnummer"));
  auto* up = new QToolButton(&dlg);
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(93 + 97 - 18, 58, 18, 13);
  up->setFocusPolicy(Qt::NoFocus);
  auto* down = new QToolButton(&dlg);
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(93 + 97 - 18, 71, 18, 13);
  down->setFocusPolicy(Qt::NoFocus);
  QObject::connect(up, &QToolButton::clicked, [&] {
    model.Spielnummer.StepUp();
    field->Show();
  });
  QObject::connect(down, &QToolButton::clicked, [&] {
    model.Spielnummer.StepDown();
    field->Show();
  });

  auto* ok = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton), "OK", &dlg);
  ok->setGeometry(19, 104, 91, 33);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton), "Abbrechen", &dlg);
  cancel->setGeometry(128, 104, 113, 33);
  auto* retry = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_BrowserReload), "", &dlg);
  retry->setGeometry(19, 13, 222, 33);
  retry->setAutoDefault(false);
  cancel->setAutoDefault(false);

  // Whether the deal of the number typed can be won, when the model has the table for it.
  if (model.Verdicts) {
    auto* verdict = new QLabel(&dlg);
    verdict->setObjectName(QStringLiteral("Gewinnbarkeit"));
    verdict->setGeometry(19, 148, 222, 24);
    verdict->setAlignment(Qt::AlignCenter);
    field->Shown = [&model, verdict] { verdict->setText(QString::fromStdString(model.VerdictText())); };
  }

  QObject::connect(ok, &QPushButton::clicked, [&] {
    model.OKBtnClick();
    dlg.done(ResultOk);
  });
  QObject::connect(retry, &QPushButton::clicked, [&] {
    model.WiederholenBtnClick();
    field->Show();
    dlg.done(ResultRetry);
  });
  QObject::connect(cancel, &QPushButton::clicked, [&] { dlg.done(ResultCancel); });

  // Opening: the model takes the focus into the number field and names the game to replay.
  model.FormActivate();
  field->Show();
  retry->setText(QString::fromStdString(model.WiederholenBtn.Caption));
  retry->setEnabled(model.WiederholenBtn.Enabled);
  field->setFocus();
  field->selectAll();

  switch (dlg.exec()) {
    case ResultOk: return vcl::TModalResult::mrOk;
    case ResultRetry: return vcl::TModalResult::mrRetry;
    default: return vcl::TModalResult::mrCancel;
  }
}
