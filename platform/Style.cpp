// The application's style with a green check mark as the glyph of the standard OK button.
#include "platform/Style.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>

namespace {

QIcon CheckMark() {
  QIcon icon;
  for (const int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

class OkGlyphStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which == SP_DialogOkButton) return CheckMark();
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

void InstallOkGlyph() {
  // Made from the style's name: a proxy around the application's own style object would take that over.
  QApplication::setStyle(new OkGlyphStyle(QApplication::style()->name()));
}
