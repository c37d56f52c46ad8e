#include "form_fixture.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QTest>

#include "ui/scaledlayout.h"

void FormTest::SetUp() {
  form = std::make_unique<TForm1>();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void FormTest::TearDown() { form.reset(); }

void FormTest::resizeClient(QSize size) {
  form->resize(size);
  QApplication::processEvents();
  ASSERT_EQ(form->size(), size);
}

ScaledLayout* viewOf(const QWidget* control) {
  const QGraphicsProxyWidget* proxy = control->window()->graphicsProxyWidget();
  if (!proxy) return nullptr;
  return qobject_cast<ScaledLayout*>(proxy->scene()->views().value(0));
}

QWidget* focusedControl() {
  QWidget* focused = QApplication::focusWidget();
  if (auto* view = qobject_cast<ScaledLayout*>(focused))
    if (QWidget* inside = view->focusedControl()) return inside;
  return focused;
}

QPoint FormTest::windowPointOf(const QWidget* control) const {
  return windowPointOf(control, QRectF(control->rect()).center());
}

QPoint FormTest::windowPointOf(const QWidget* control, QPointF point) const {
  if (ScaledLayout* view = viewOf(control))
    return view->viewport()->mapTo(form.get(), view->mapFromContent(control, point));
  return control->mapTo(form.get(), point.toPoint());
}

void FormTest::click(const QWidget* control, Qt::MouseButton button) {
  clickAt(windowPointOf(control), button);
}

void FormTest::clickAt(QPoint inWindow, Qt::MouseButton button) {
  QTest::mouseClick(form->windowHandle(), button, Qt::NoModifier, inWindow);
}

void FormTest::pressAt(QPoint inWindow) {
  QTest::mousePress(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

void FormTest::releaseAt(QPoint inWindow) {
  QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

void FormTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(form->windowHandle(), key, modifiers);
}

void FormTest::type(const QString& text) {
  for (QChar c : text) QTest::keyClick(form->windowHandle(), c.toLatin1());
}

void FormTest::typeCharacters(const QString& text) {
  for (const uint character : text.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
    QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key_unknown, one, Qt::NoModifier);
  }
}

void FormTest::focus(QWidget* control) {
  if (ScaledLayout* view = viewOf(control)) view->setFocus(Qt::OtherFocusReason);
  control->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(focusedControl(), control) << control->objectName().toStdString();
}
