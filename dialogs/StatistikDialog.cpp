// Qt window that shows the statistics model as plain text on the green table background.
#include "dialogs/StatistikDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <tuple>
#include <vector>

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

  TStatistik& Model() const { return model_; }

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

// The four counts and the record lines (Lines[0] is not used).
constexpr size_t kItems = 4 + std::tuple_size_v<decltype(TStatistik::Lines)> - 1;

// The items in reading order: the counts, then the record lines from the top.
std::array<const TextItem*, kItems> ItemsOf(const TStatistik& model) {
  std::array<const TextItem*, kItems> items{&model.PSiege, &model.PSiegep, &model.PVerluste, &model.PVerlustep};
  for (size_t k = 1; k < model.Lines.size(); ++k) items[3 + k] = &model.Lines[k];
  return items;
}

class StatistikInterface;

// One painted item as a screen reader reads it: a static text named by what it shows.
class ItemInterface : public QAccessibleInterface {
 public:
  ItemInterface(StatistikInterface* view, size_t item) : view_(view), item_(item) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override { return {}; }
  size_t Item() const { return item_; }

 private:
  StatistikInterface* view_;
  size_t item_;
};

// The view, whose children are the items that show something; they answer from the model as it stands.
class StatistikInterface : public QAccessibleWidget {
 public:
  StatistikInterface(StatistikView* view, TStatistik& model)
      : QAccessibleWidget(view, QAccessible::Pane), view_(view), model_(model) {
    for (size_t i = 0; i < items_.size(); ++i)
      items_[i] = QAccessible::registerAccessibleInterface(new ItemInterface(this, i));
  }
  ~StatistikInterface() override {
    for (const QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
  }

  const TextItem& ItemAt(size_t item) const { return *ItemsOf(model_)[item]; }
  QWidget* View() const { return view_; }

  int childCount() const override { return static_cast<int>(Shown().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<size_t> shown = Shown();
    if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
    return QAccessible::accessibleInterface(items_[shown[static_cast<size_t>(index)]]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const ItemInterface*>(child);
    const std::vector<size_t> shown = Shown();
    for (size_t i = 0; item && i < shown.size(); ++i)
      if (shown[i] == item->Item()) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }

 private:
  std::vector<size_t> Shown() const {
    std::vector<size_t> shown;
    const auto items = ItemsOf(model_);
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i]->Caption.empty()) shown.push_back(i);
    return shown;
  }

  QPointer<StatistikView> view_;
  TStatistik& model_;
  std::array<QAccessible::Id, kItems> items_{};
};

bool ItemInterface::isValid() const { return view_->View() != nullptr; }

QAccessibleInterface* ItemInterface::parent() const { return view_; }

QString ItemInterface::text(QAccessible::Text t) const {
  // The blanks that pad a caption are no part of what it says.
  return t == QAccessible::Name ? QString::fromStdString(view_->ItemAt(item_).Caption).trimmed() : QString();
}

QRect ItemInterface::rect() const {
  const QWidget* view = view_->View();
  if (!view) return {};
  const TextItem& item = view_->ItemAt(item_);
  return QRect(view->mapToGlobal(QPoint(item.Left, item.Top)), QSize(item.Width, item.Height));
}

QAccessibleInterface* StatistikFactory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<StatistikView*>(object)) return new StatistikInterface(view, view->Model());
  return nullptr;
}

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
  // The window paints its texts itself; this tells a screen reader what they say.
  static const bool readable = (QAccessible::installFactory(StatistikFactory), true);
  (void)readable;
  StatistikWindow w(model, s, parent);
  w.exec();
}
