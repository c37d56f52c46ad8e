// A shown main window, and input delivered the way the window system delivers
// it: mouse and keys go to the window, which routes them through the scaled
// views to the controls inside.
#pragma once

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QPoint>

#include <memory>

#include "ui/application.h"
#include "ui/uMain.h"

// Records what the error box would show, instead of opening it.
class RecordedErrors {
 public:
  RecordedErrors() {
    previous_ = OrvanelApplication::setErrorPresenter([this](const QString& m) { messages << m; });
  }
  ~RecordedErrors() { OrvanelApplication::setErrorPresenter(std::move(previous_)); }
  QStringList messages;

 private:
  OrvanelApplication::ErrorPresenter previous_;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Resizes the client area and lets the layouts settle.
  void resizeClient(QSize size);

  // Where the centre (or `point`) of `control` appears in the window.
  QPoint windowPointOf(const QWidget* control) const;
  QPoint windowPointOf(const QWidget* control, QPointF point) const;

  void click(const QWidget* control, Qt::MouseButton button = Qt::LeftButton);
  void clickAt(QPoint inWindow, Qt::MouseButton button = Qt::LeftButton);
  void pressAt(QPoint inWindow);
  void releaseAt(QPoint inWindow);
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void type(const QString& text);
  // Types `text` character by character, each as the key event a keyboard or
  // input method would send (any character, not only Latin-1).
  void typeCharacters(const QString& text);

  // Gives `control` the keyboard focus as the program would.
  void focus(QWidget* control);

  std::unique_ptr<TForm1> form;
};

// The view that shows `control`, or null when it is not inside one.
ScaledLayout* viewOf(const QWidget* control);

// The control that has the keyboard focus, looking inside the scaled views.
QWidget* focusedControl();
