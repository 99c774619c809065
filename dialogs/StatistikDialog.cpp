// Qt window that shows the statistics model as plain text on the green table background.
#include "dialogs/StatistikDialog.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QColor ToColor(uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

QFont ItemFont(const TextItem& item) {
  QFont f;
  f.setFamilies(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(item.FontPx > 0 ? item.FontPx : 13);
  f.setBold(item.Bold);
  return f;
}

class StatistikView : public QWidget {
 public:
  explicit StatistikView(TStatistik& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedSize(TStatistik::ClientWidth, TStatistik::ClientHeight);
  }

  // The record lines size themselves to their text, as labels do; measure them once per fill.
  void MeasureLines() {
    for (size_t k = 1; k < model_.Lines.size(); ++k) {
      TextItem& line = model_.Lines[k];
      const QFontMetrics fm(ItemFont(line));
      line.Width = fm.horizontalAdvance(QString::fromStdString(line.Caption));
      line.Height = fm.height();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ToColor(TStatistik::Background));
    // The counts are panels, which centre their caption in their height; the record lines are labels.
    for (const TextItem* item : {&model_.PSiege, &model_.PSiegep, &model_.PVerluste, &model_.PVerlustep})
      Paint(p, *item, Qt::AlignVCenter);
    for (size_t k = 1; k < model_.Lines.size(); ++k) Paint(p, model_.Lines[k], Qt::AlignTop);
  }

 private:
  static void Paint(QPainter& p, const TextItem& item, Qt::Alignment vertical) {
    if (item.Caption.empty()) return;
    p.setFont(ItemFont(item));
    p.setPen(ToColor(item.Color));
    // Text may run past the item's box; labels do not clip either.
    const QRect box(item.Left, item.Top, item.Width > 0 ? item.Width : 1, item.Height > 0 ? item.Height : 1);
    p.drawText(box, int(Qt::AlignLeft | vertical) | Qt::TextSingleLine | Qt::TextDontClip,
               QString::fromStdString(item.Caption));
  }

  TStatistik& model_;
};

class StatistikWindow : public QDialog {
 public:
  StatistikWindow(TStatistik& model, const Statistics& s, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
        model_(model),
        stats_(s),
        view_(new StatistikView(model, this)) {
    setWindowTitle(QString::fromUtf8(TStatistik::Caption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    setFixedSize(TStatistik::ClientWidth, TStatistik::ClientHeight);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    model_.FormActivate(stats_);
    view_->MeasureLines();
    view_->update();
    QDialog::showEvent(e);
  }

 private:
  TStatistik& model_;
  const Statistics& stats_;
  StatistikView* view_;
};

}  // namespace

void ShowStatistikModal(TStatistik& model, const Statistics& s, QWidget* parent) {
  StatistikWindow w(model, s, parent);
  w.exec();
}
