// A container that stretches its content from the size it was designed at to
// the size it is given, text included: horizontally by width / design width and
// vertically by height / design height, each factor on its own, so the content
// is distorted when the proportions change.
//
// The content is a plain widget laid out at its design size. It is shown
// through a graphics proxy and the view applies one scale transform, so
// everything inside (glyphs, frames, carets, context menus) scales exactly and
// the content itself never sees a size other than its design size.
#pragma once

#include <QGraphicsView>

class QGraphicsProxyWidget;
class QMenu;

class ScaledLayout : public QGraphicsView {
  Q_OBJECT

 public:
  explicit ScaledLayout(QWidget* parent = nullptr);

  // Takes `content` (with its current size as the design size) and shows it
  // stretched over this view. Called once, after the form has been built.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  QSize designSize() const { return designSize_; }
  qreal horizontalScale() const;
  qreal verticalScale() const;

  // Where a point of a widget inside the content appears in this view.
  QPoint mapFromContent(const QWidget* widget, QPointF point) const;
  QRect mapRectFromContent(const QWidget* widget) const;

  // The control inside the content that has the keyboard focus, or null.
  // (While a control in here has the focus, QApplication::focusWidget() is
  // this view; the control itself reports hasFocus().)
  QWidget* focusedControl() const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateScale();

  QWidget* content_ = nullptr;
  QGraphicsProxyWidget* proxy_ = nullptr;
  QSize designSize_;
};

namespace orvanel::ui {

// Shows a control's context menu at `globalPos` as an ordinary pop-up window
// that deletes itself when closed. Inside a ScaledLayout a menu would otherwise
// be drawn into the scaled scene, stretched with it and cut off at its edges.
void popUpContextMenu(QMenu* menu, QPoint globalPos);

}  // namespace orvanel::ui
