// An edit field's maximum length holds for typing, for text set by the
// program and for pasting; pasting uses only the clipboard's first line,
// replaces the selection and is cut to the room that is left.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

#include "qt_printers.h"
#include "ui/editfield.h"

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

TEST(EditField, FirstLine) {
  EXPECT_EQ(firstLine("abc"), "abc");
  EXPECT_EQ(firstLine("ab\r\ncd"), "ab");
  EXPECT_EQ(firstLine("ab\rcd"), "ab");
  EXPECT_EQ(firstLine("\nab"), "");
}
