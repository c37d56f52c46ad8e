#include "ui/editfield.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

#include <limits>

#include "ui/scaledlayout.h"
#include "ui/textcut.h"

using namespace orvanel::ui;

namespace {

// The blinking is the application's setting; the focused field that holds a
// long text switches it off and puts it back.
const EditField* steadyCaretField = nullptr;
int blinkingFlashTime = 0;

}  // namespace

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
  // QLineEdit's default limit is 32767; a field without a stated maximum length
  // takes any length.
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textChanged, this, &EditField::updateCaretBlinking);
}

EditField::~EditField() {
  if (steadyCaretField == this) {
    steadyCaretField = nullptr;
    QApplication::setCursorFlashTime(blinkingFlashTime);
  }
}

void EditField::updateCaretBlinking() {
  const bool steady = hasFocus() && text().size() > kLongestBlinkingText;
  if (steady == (steadyCaretField == this)) return;
  if (steady) {
    if (!steadyCaretField) blinkingFlashTime = QApplication::cursorFlashTime();
    steadyCaretField = this;
    QApplication::setCursorFlashTime(0);
  } else {
    steadyCaretField = nullptr;
    QApplication::setCursorFlashTime(blinkingFlashTime);
  }
}

void EditField::focusInEvent(QFocusEvent* event) {
  updateCaretBlinking();
  QLineEdit::focusInEvent(event);
}

void EditField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  updateCaretBlinking();
}

QString orvanel::ui::firstLine(const QString& text) {
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  return end < 0 ? text : text.left(end);
}

QString orvanel::ui::typedText(const QKeyEvent& event) {
  const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (chord == Qt::ControlModifier || chord == Qt::AltModifier) return {};
  return event.text();
}

qsizetype EditField::roomLeft() const {
  const qsizetype kept = text().size() - selectedText().size();
  return qMax<qsizetype>(0, maxLength() - kept);
}

void EditField::pasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString line = firstLine(QGuiApplication::clipboard()->text(mode));
  const qsizetype room = roomLeft();
  if (room == 0) return;
  if (line.isEmpty() && !hasSelectedText()) return;
  insert(leftWhole(line, room));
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
  // QLineEdit inserts what the event's text says and cuts it to the room left
  // unit by unit; hand it the text as typed and whole.
  QString typed = typedText(*event);
  const qsizetype room = roomLeft();
  if (splitsCharacter(typed, room)) typed.truncate(room - 1);
  if (typed == event->text()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent delivered(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), typed,
                      event->isAutoRepeat(), event->count(), event->device());
  QLineEdit::keyPressEvent(&delivered);
  event->setAccepted(delivered.isAccepted());
}

void EditField::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  const qsizetype room = roomLeft();
  if (splitsCharacter(committed, room)) {
    event->setCommitString(committed.left(room - 1), event->replacementStart(),
                           event->replacementLength());
  }
  QLineEdit::inputMethodEvent(event);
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
  orvanel::ui::popUpContextMenu(createContextMenu(), event->globalPos());
}
