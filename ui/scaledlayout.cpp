#include "ui/scaledlayout.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenu>
#include <QResizeEvent>

ScaledLayout::ScaledLayout(QWidget* parent) : QGraphicsView(parent) {
  setScene(new QGraphicsScene(this));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setBackgroundRole(QPalette::Window);
}

void ScaledLayout::setContent(QWidget* content) {
  Q_ASSERT(content && !content_);
  content_ = content;
  designSize_ = content->size();
  // A proxy embeds only top-level widgets; the content keeps its children,
  // their geometry and their focus order.
  content->setParent(nullptr);
  proxy_ = scene()->addWidget(content);
  proxy_->setPos(0, 0);
  proxy_->resize(designSize_);
  scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(designSize_)));
  content->show();
  updateGeometry();
  updateScale();
}

qreal ScaledLayout::horizontalScale() const {
  return designSize_.isEmpty() ? 1.0 : qreal(width()) / designSize_.width();
}

qreal ScaledLayout::verticalScale() const {
  return designSize_.isEmpty() ? 1.0 : qreal(height()) / designSize_.height();
}

QPoint ScaledLayout::mapFromContent(const QWidget* widget, QPointF point) const {
  const QPointF inContent = QPointF(widget->mapTo(content_, QPoint(0, 0))) + point;
  return mapFromScene(proxy_->mapToScene(inContent));
}

QRect ScaledLayout::mapRectFromContent(const QWidget* widget) const {
  const QPointF topLeft(widget->mapTo(content_, QPoint(0, 0)));
  const QRectF inScene = proxy_->mapRectToScene(QRectF(topLeft, QSizeF(widget->size())));
  return transform().mapRect(inScene).toAlignedRect();
}

QWidget* ScaledLayout::focusedControl() const {
  QWidget* control = content_ ? content_->focusWidget() : nullptr;
  return control && control->hasFocus() ? control : nullptr;
}

QSize ScaledLayout::sizeHint() const {
  return designSize_.isEmpty() ? QGraphicsView::sizeHint() : designSize_;
}

void ScaledLayout::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  updateScale();
}

void ScaledLayout::updateScale() {
  setTransform(QTransform::fromScale(horizontalScale(), verticalScale()));
}

void orvanel::ui::popUpContextMenu(QMenu* menu, QPoint globalPos) {
  // A menu created with a parent inside a proxy is embedded into the scene at
  // once; take it out again and keep it out.
  menu->setWindowFlag(Qt::BypassGraphicsProxyWidget);
  if (QGraphicsProxyWidget* embedding = menu->graphicsProxyWidget()) {
    embedding->setWidget(nullptr);
    delete embedding;
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}
