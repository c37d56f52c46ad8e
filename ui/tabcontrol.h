// The tab control of the window: tab headers of a fixed height, a font size of
// their own per tab (the page's "tabFontPixelSize" property, unset for the
// style's font), and no tab switching by swiping (touchpad swipes arrive as wheel events) or by the
// mouse wheel over the headers.
#pragma once

#include <QTabBar>
#include <QTabWidget>

class TabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TabBar(QWidget* parent = nullptr);

  int headerHeight() const { return headerHeight_; }
  void setHeaderHeight(int height);

  // The font a tab's caption is drawn in.
  QFont tabFont(int index) const;
  void setTabFontPixelSize(int index, int pixelSize);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int headerHeight_ = 0;
};

class TabControl : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(int headerHeight READ headerHeight WRITE setHeaderHeight)

 public:
  explicit TabControl(QWidget* parent = nullptr);

  int headerHeight() const { return bar_->headerHeight(); }
  void setHeaderHeight(int height) { bar_->setHeaderHeight(height); }
  QFont tabFont(int index) const { return bar_->tabFont(index); }

 protected:
  void tabInserted(int index) override;

 private:
  TabBar* bar_;
};
