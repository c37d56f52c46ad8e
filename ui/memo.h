// Memos: multi-line texts with a list of lines. Appending keeps the reader
// where they are: the caret, the selection and both scroll positions stay put,
// so once the lines outgrow the memo new ones appear below the visible part
// until the user scrolls.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class Memo : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  // The standard context menu, as an ordinary pop-up window.
  void contextMenuEvent(QContextMenuEvent* event) override;
};

namespace orvanel::ui {

// Appends `lines` as new lines at the end of `memo` in one edit and one repaint.
void appendLines(QPlainTextEdit* memo, const QStringList& lines);

}  // namespace orvanel::ui
