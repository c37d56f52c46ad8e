#include "ui/tabcontrol.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWheelEvent>

namespace {

// Draws each tab caption in that tab's own font. QTabBar paints every caption
// in the bar's font, so the label step is wrapped to switch the painter's font.
class TabCaptionStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* bar = qobject_cast<const TabBar*>(widget);
    if (element != CE_TabBarTabLabel || !bar) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const int index = bar->tabAt(option->rect.center());
    painter->save();
    painter->setFont(bar->tabFont(index));
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
  }
};

}  // namespace

TabBar::TabBar(QWidget* parent) : QTabBar(parent) {
  auto* style = new TabCaptionStyle;
  style->setParent(this);
  setStyle(style);
  setExpanding(false);
}

void TabBar::setHeaderHeight(int height) {
  headerHeight_ = height;
  updateGeometry();
}

QFont TabBar::tabFont(int index) const {
  QFont caption = font();
  bool ok = false;
  const int pixelSize = tabData(index).toInt(&ok);
  if (ok && pixelSize > 0) caption.setPixelSize(pixelSize);
  return caption;
}

void TabBar::setTabFontPixelSize(int index, int pixelSize) {
  setTabData(index, pixelSize > 0 ? QVariant(pixelSize) : QVariant());
  updateGeometry();
  update();
}

QSize TabBar::tabSizeHint(int index) const {
  QSize hint = QTabBar::tabSizeHint(index);
  // QTabBar measures the caption in the bar's font; widen or narrow it by the
  // difference the tab's own font makes.
  const QString caption = tabText(index);
  hint.rwidth() += QFontMetrics(tabFont(index)).horizontalAdvance(caption) -
                   fontMetrics().horizontalAdvance(caption);
  if (headerHeight_ > 0) hint.setHeight(headerHeight_);
  return hint;
}

QSize TabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void TabBar::wheelEvent(QWheelEvent* event) {
  // Swipes on a touchpad arrive as wheel events; neither they nor the wheel
  // change the tab.
  event->ignore();
}

TabControl::TabControl(QWidget* parent) : QTabWidget(parent), bar_(new TabBar(this)) {
  setTabBar(bar_);
}

void TabControl::tabInserted(int index) {
  QTabWidget::tabInserted(index);
  bar_->setTabFontPixelSize(index, widget(index)->property("tabFontPixelSize").toInt());
}
