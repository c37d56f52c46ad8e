// An edit field's maximum length holds for typing, for text set by the
// program and for pasting; pasting uses only the clipboard's first line,
// replaces the selection and is cut to the room that is left.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

#include "qt_printers.h"
#include "ui/editfield.h"

using namespace orvanel::ui;

namespace {

struct PasteCase {
  const char* name;
  QString text;
  int selectionStart;
  int selectionLength;
  int maxLength;  // 0: none
  bool readOnly;
  QString clipboard;
  QString expected;
  int caret;
};

// clang-format off
const PasteCase kPasteCases[] = {
  {"CutToMaximumLength",           "",     0, 0, 9,  false, "123456789012",    "123456789", 9},
  {"FirstLineOnlyCrLf",            "",     0, 0, 0,  false, "12\r\n34",        "12",        2},
  {"FirstLineOnlyLf",              "",     0, 0, 24, false, "30340131\n0000",  "30340131",  8},
  {"InsertsAtCaret",               "12",   1, 0, 4,  false, "abc",             "1ab2",      3},
  {"ReplacesSelectionCutToRoom",   "1234", 1, 2, 4,  false, "abcdef",          "1ab4",      3},
  {"FullFieldNothingChanges",      "1234", 2, 0, 4,  false, "5",               "1234",      2},
  {"ReadOnlyRefuses",              "30",   2, 0, 0,  true,  "99",              "30",        2},
  {"NoMaximumTakesAnyLength",      "",     0, 0, 0,  false, QString(40000, u'7'), QString(40000, u'7'), 40000},
};
// clang-format on

// The ways a user pastes: the two keyboard shortcuts and the context menu.
const std::pair<const char*, std::function<void(EditField&)>> kPasteWays[] = {
    {"Ctrl+V", [](EditField& f) { QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert", [](EditField& f) { QTest::keyClick(&f, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"context menu",
     [](EditField& f) {
       std::unique_ptr<QMenu> menu(f.createContextMenu());
       for (QAction* action : menu->actions())
         if (action->text().startsWith("&Paste")) action->trigger();
     }},
};

void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

class Paste : public ::testing::TestWithParam<PasteCase> {};

}  // namespace

TEST_P(Paste, FollowsTheRuleWhicheverWayItComes) {
  const PasteCase& c = GetParam();
  for (const auto& [way, paste] : kPasteWays) {
    SCOPED_TRACE(way);
    EditField field;
    if (c.maxLength) field.setMaxLength(c.maxLength);
    field.setText(c.text);
    field.setReadOnly(c.readOnly);
    field.setSelection(c.selectionStart, c.selectionLength);
    if (!c.selectionLength) field.setCursorPosition(c.selectionStart);
    QApplication::clipboard()->setText(c.clipboard);

    paste(field);
    EXPECT_EQ(field.text(), c.expected);
    EXPECT_EQ(field.cursorPosition(), c.caret);
  }
}

INSTANTIATE_TEST_SUITE_P(EditField, Paste, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditField, MaximumLengthHoldsForTypingAndProgramText) {
  EditField field;
  field.setMaxLength(12);
  field.setText("0195709976961234");
  EXPECT_EQ(field.text(), "019570997696");
  field.setCursorPosition(5);
  QTest::keyClicks(&field, "12");
  EXPECT_EQ(field.text(), "019570997696");

  field.setSelection(0, 2);
  QTest::keyClicks(&field, "345");
  EXPECT_EQ(field.text(), "349570997696");
}

// A key pressed with Ctrl or with Alt alone is a shortcut: it types nothing,
// while the shortcuts themselves work. Ctrl and Alt together (AltGr) type.
TEST(EditField, ShortcutsTypeNothing) {
  EditField field;
  field.setText("0195");
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } shortcuts[] = {{Qt::Key_A, Qt::AltModifier, "a"},
                   {Qt::Key_Minus, Qt::AltModifier, "-"},
                   {Qt::Key_Space, Qt::AltModifier, " "},
                   {Qt::Key_Period, Qt::AltModifier | Qt::ShiftModifier, "."},
                   {Qt::Key_B, Qt::ControlModifier, "b"},
                   {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "Q"}};
  for (const auto& s : shortcuts) {
    QTest::sendKeyEvent(QTest::Click, &field, s.key, QString::fromLatin1(s.text), s.modifiers);
    EXPECT_EQ(field.text(), "0195") << s.text;
  }
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Q, "@", Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(field.text(), "0195@");
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_A, "a", Qt::ControlModifier);
  EXPECT_EQ(field.selectedText(), "0195@");
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Delete, "", Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_Z, "z", Qt::ControlModifier);
  EXPECT_EQ(field.text(), "0195@");
}

// A character outside the Basic Multilingual Plane is two UTF-16 units; with
// one unit of room it is left out, never cut in half, however it arrives.
TEST(EditField, NeverSplitsACharacter) {
  const QString boldZero = QString::fromUcs4(U"\U0001D7CE");
  const std::pair<const char*, std::function<void(EditField&, const QString&)>> ways[] = {
      {"typed",
       [](EditField& f, const QString& t) {
         QTest::sendKeyEvent(QTest::Click, &f, Qt::Key_unknown, t, Qt::NoModifier);
       }},
      {"committed",
       [](EditField& f, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(&f, &commit);
       }},
      {"pasted",
       [](EditField& f, const QString& t) {
         QApplication::clipboard()->setText(t);
         f.pasteFrom();
       }},
  };
  for (const auto& [way, enter] : ways) {
    SCOPED_TRACE(way);
    EditField field;
    field.setMaxLength(4);
    field.setText("123");
    enter(field, boldZero);
    EXPECT_EQ(field.text(), "123");
    enter(field, "9" + boldZero);
    EXPECT_EQ(field.text(), "1239");

    field.setText("12");
    enter(field, boldZero + boldZero);
    EXPECT_EQ(field.text(), "12" + boldZero);
  }
}

// A focused field holding a very long text keeps a steady caret, sparing a
// repaint of the whole text twice a second; the blinking comes back when the
// text gets short again or the focus leaves.
TEST(EditField, LongTextKeepsTheCaretSteady) {
  const int blinking = QApplication::cursorFlashTime();
  ASSERT_GT(blinking, 0);
  QWidget window;
  auto* field = new EditField(&window);
  auto* other = new EditField(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());

  QApplication::clipboard()->setText(QString(EditField::kLongestBlinkingText + 1, u'7'));
  field->pasteFrom();
  EXPECT_EQ(QApplication::cursorFlashTime(), 0);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(QApplication::cursorFlashTime(), blinking);
  QTest::keyClick(field, Qt::Key_7);
  EXPECT_EQ(QApplication::cursorFlashTime(), 0);
  other->setFocus();
  EXPECT_EQ(QApplication::cursorFlashTime(), blinking);
  field->setFocus();
  EXPECT_EQ(QApplication::cursorFlashTime(), 0);
  delete field;
  EXPECT_EQ(QApplication::cursorFlashTime(), blinking);
}

TEST(EditField, FirstLine) {
  EXPECT_EQ(firstLine("abc"), "abc");
  EXPECT_EQ(firstLine("ab\r\ncd"), "ab");
  EXPECT_EQ(firstLine("ab\rcd"), "ab");
  EXPECT_EQ(firstLine("\nab"), "");
}
