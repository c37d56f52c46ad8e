// A single-line edit field whose maximum length holds for every way text gets
// in. Typing and text set by the program are cut by QLineEdit itself; pasting
// (keyboard, context menu, middle-click selection) goes through pasteFrom():
// only the clipboard's first line is used, it replaces the selection and is cut
// to the room left after removing the selection; with no room nothing changes.
// Fields without a maximum length take text of any length. A character that
// does not fit whole (half of a surrogate pair would) is left out, and a key
// pressed with Ctrl or with Alt alone types nothing: it is a shortcut. While
// a field holding more than kLongestBlinkingText characters has the focus, the
// caret stays steady instead of blinking: QLineEdit measures its whole text at
// every paint, and a blinking caret repaints it twice a second.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class QMenu;

class EditField : public QLineEdit {
  Q_OBJECT

 public:
  explicit EditField(QWidget* parent = nullptr);
  ~EditField() override;

  static constexpr qsizetype kLongestBlinkingText = 10000;

  // Pastes the first line of the clipboard under the rules above. A read-only
  // field refuses it.
  void pasteFrom(QClipboard::Mode mode = QClipboard::Clipboard);

  // The standard context menu with its Paste entry bound to pasteFrom(); it
  // opens as an ordinary pop-up window (see popUpContextMenu()).
  QMenu* createContextMenu();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Stops or restarts the caret's blinking for the rule above.
  void updateCaretBlinking();

  // How many UTF-16 units may still enter, in place of the selection.
  qsizetype roomLeft() const;
};

namespace orvanel::ui {

// The text a key press types: none for a shortcut (Ctrl, or Alt without Ctrl;
// both together are AltGr and type a character), else the event's text.
QString typedText(const QKeyEvent& event);

// The text before the first line break (CR or LF) of `text`.
QString firstLine(const QString& text);

}  // namespace orvanel::ui
