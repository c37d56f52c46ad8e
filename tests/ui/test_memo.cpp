// Appending to a memo adds the lines at the end in one edit and leaves the
// caret, the selection and both scroll positions where they were.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "qt_printers.h"
#include "ui/memo.h"

using namespace orvanel::ui;

namespace {

QStringList numbered(int from, int count) {
  QStringList lines;
  for (int i = from; i < from + count; ++i)
    lines << QStringLiteral("30340131C8616E40112A%1 and a tail wider than the memo")
                 .arg(i, 4, 10, QChar(u'0'));
  return lines;
}

class AppendLines : public ::testing::Test {
 protected:
  void SetUp() override {
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    memo.setReadOnly(true);
    memo.resize(160, 120);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  }
  QPlainTextEdit memo;
};

}  // namespace

TEST_F(AppendLines, AddsLinesAtTheEndInOneEdit) {
  QSignalSpy edits(memo.document(), &QTextDocument::contentsChange);
  appendLines(&memo, {"A", "B"});
  EXPECT_EQ(memo.toPlainText(), "A\nB");
  EXPECT_EQ(edits.count(), 1);

  appendLines(&memo, {"C"});
  appendLines(&memo, {});
  EXPECT_EQ(memo.toPlainText(), "A\nB\nC");
  EXPECT_EQ(memo.blockCount(), 3);
}

TEST_F(AppendLines, KeepsCaretAndScrollPosition) {
  appendLines(&memo, numbered(1, 40));
  const struct {
    const char* name;
    int caret, anchor;   // in the text, or -1 for its end
    bool scrolledToEnd;  // to the bottom right, else to the top left
  } cases[] = {{"caret at the start, scrolled to the top", 0, 0, false},
               {"caret at the end, scrolled to the bottom", -1, -1, true},
               {"caret at the end, scrolled to the top", -1, -1, false},
               {"caret at the start, scrolled to the bottom", 0, 0, true},
               {"selection in the middle", 60, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int end = memo.document()->characterCount() - 1;
    QTextCursor cursor(memo.document());
    cursor.setPosition(c.anchor < 0 ? end : c.anchor);
    cursor.setPosition(c.caret < 0 ? end : c.caret, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    QScrollBar* vertical = memo.verticalScrollBar();
    QScrollBar* horizontal = memo.horizontalScrollBar();
    vertical->setValue(c.scrolledToEnd ? vertical->maximum() : 0);
    horizontal->setValue(c.scrolledToEnd ? horizontal->maximum() : 0);
    ASSERT_GT(vertical->maximum(), 0);
    const int top = vertical->value(), left = horizontal->value();
    const int position = memo.textCursor().position(), anchor = memo.textCursor().anchor();

    appendLines(&memo, numbered(100, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.textCursor().position(), position);
    EXPECT_EQ(memo.textCursor().anchor(), anchor);
    EXPECT_EQ(vertical->value(), top);
    EXPECT_EQ(horizontal->value(), left);
    EXPECT_GT(vertical->maximum(), top);  // the new lines lie below the visible part
  }
}
