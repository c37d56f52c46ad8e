#include "ui/digitfilter.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

using namespace orvanel::ui;

namespace {

TEST(DigitFilter, CharactersByUnicodeCategory) {
  struct Case {
    char32_t character;
    bool passes;
  } const cases[] = {
      {U'0', true},          {U'9', true},    {U'a', false},     {U'Z', false},
      {U' ', false},         {U'-', false},   {U'+', false},     {U'$', false},
      {U'.', false},         {U'\b', true},   {U'\t', true},     {U'\r', true},
      {U'\x1b', true},       {U'\x7f', true}, {U'\uFF10', true},  // full-width 0
      {U'\u0663', true},                                          // Arabic-Indic 3
      {U'\u2163', true},                                          // Roman numeral four
      {U'\u00B2', true},                                          // superscript two
      {U'\u00BD', true},                                          // one half
      {U'\U0001D7CE', true},                                      // bold digit zero
      {U'\u4E00', false},                                         // 一 is a letter
      {U'\uFF21', false},                                         // full-width A
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passesDigitFilter(c.character), c.passes)
        << std::hex << static_cast<std::uint32_t>(c.character);
  }
}

TEST(DigitFilter, KeyPresses) {
  using K = QKeyEvent;
  const auto press = [](int key, Qt::KeyboardModifiers mods, const QString& text) {
    return K(QEvent::KeyPress, key, mods, text);
  };
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_5, Qt::NoModifier, "5")));
  EXPECT_FALSE(passesDigitFilter(press(Qt::Key_A, Qt::NoModifier, "a")));
  EXPECT_FALSE(passesDigitFilter(press(Qt::Key_A, Qt::ShiftModifier, "A")));
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_Left, Qt::NoModifier, "")));
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_Backspace, Qt::NoModifier, "\b")));
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_V, Qt::ControlModifier, "\x16")));
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_A, Qt::ControlModifier, "a")));
  EXPECT_TRUE(passesDigitFilter(press(Qt::Key_F, Qt::AltModifier, "f")));
  EXPECT_FALSE(passesDigitFilter(press(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@")));
}

TEST(DigitFilter, InputMethodCommitsAreFilteredOneByOne) {
  EXPECT_EQ(filterDigits(QString::fromUtf16(u"1二3\uFF14a\U0001D7CE")),
            QString::fromUtf16(u"13\uFF14\U0001D7CE"));
  EXPECT_EQ(filterDigits("abc"), "");
}

}  // namespace
