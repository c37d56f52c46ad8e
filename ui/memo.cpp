#include "ui/memo.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/scaledlayout.h"

void Memo::contextMenuEvent(QContextMenuEvent* event) {
  orvanel::ui::popUpContextMenu(createStandardContextMenu(event->pos()), event->globalPos());
}

void orvanel::ui::appendLines(QPlainTextEdit* memo, const QStringList& lines) {
  if (lines.isEmpty()) return;
  QTextDocument* document = memo->document();
  const int caretPosition = memo->textCursor().position();
  const int caretAnchor = memo->textCursor().anchor();
  const int top = memo->verticalScrollBar()->value();
  const int left = memo->horizontalScrollBar()->value();

  QString text = lines.join(QLatin1Char('\n'));
  if (!document->isEmpty()) text.prepend(QLatin1Char('\n'));

  // A read-only list has nothing to undo; keeping a record of every line
  // appended would cost more than appending it.
  if (memo->isReadOnly()) document->setUndoRedoEnabled(false);

  const bool updates = memo->updatesEnabled();
  memo->setUpdatesEnabled(false);
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  // A caret at the end is carried along by the insertion; put it back.
  if (memo->textCursor().position() != caretPosition ||
      memo->textCursor().anchor() != caretAnchor) {
    QTextCursor caret(document);
    caret.setPosition(caretAnchor);
    caret.setPosition(caretPosition, QTextCursor::KeepAnchor);
    memo->setTextCursor(caret);
  }
  memo->verticalScrollBar()->setValue(top);
  memo->horizontalScrollBar()->setValue(left);
  memo->setUpdatesEnabled(updates);
}
