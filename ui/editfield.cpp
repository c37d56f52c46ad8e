#include "ui/editfield.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

#include <limits>

#include "ui/scaledlayout.h"

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
  // QLineEdit's default limit is 32767; a field without a stated maximum length
  // takes any length.
  setMaxLength(std::numeric_limits<int>::max());
}

QString firstLine(const QString& text) {
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return end < 0 ? text : text.left(end);
}

void EditField::pasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString line = firstLine(QGuiApplication::clipboard()->text(mode));
  const qsizetype kept = text().size() - selectedText().size();
  const qsizetype room = qMax<qsizetype>(0, maxLength() - kept);
  if (room == 0) return;
  if (line.isEmpty() && !hasSelectedText()) return;
  insert(line.left(room));
}

QMenu* EditField::createContextMenu() {
  QMenu* menu = createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    // The one entry wired to QLineEdit::paste is the Paste entry (Qt 6.4 wires
    // it by signature, later versions by function pointer).
    const bool isPaste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                         disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
    if (isPaste) connect(action, &QAction::triggered, this, [this] { pasteFrom(); });
  }
  return menu;
}

void EditField::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    pasteFrom();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void EditField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    if (!isReadOnly()) {
      deselect();
      pasteFrom(QClipboard::Selection);
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void EditField::contextMenuEvent(QContextMenuEvent* event) {
  popUpContextMenu(createContextMenu(), event->globalPos());
}
