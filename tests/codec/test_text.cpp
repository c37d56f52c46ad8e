#include "codec/text.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(Utf, RoundTripsBmpAndSupplementaryCharacters) {
  const std::u16string text = u"EPC编码 \U0001F600 $";
  EXPECT_EQ(fromUtf8(toUtf8(text)), text);
  EXPECT_EQ(toUtf8(u"编"), "\xE7\xBC\x96");
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(toUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(fromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(fromUtf8("\xE7\xBC"), u"\uFFFD\uFFFD");            // cut short
  EXPECT_EQ(fromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

TEST(Text, QuoteInputShortensLongTextsByCharacters) {
  EXPECT_EQ(quoteInput("abc"), "'abc'");
  const std::string longText(100, 'F');
  EXPECT_EQ(quoteInput(longText),
            "'" + std::string(kShownCharacters, 'F') + "...' (100 characters)");
  // A cut never splits a UTF-8 sequence.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
  const std::string shown = quoteInput(wide);
  EXPECT_EQ(shown.substr(1, kShownCharacters * 2), wide.substr(0, kShownCharacters * 2));
  EXPECT_NE(shown.find("(70 characters)"), std::string::npos);
  EXPECT_EQ(characterCount(wide), 70u);
}

}  // namespace
}  // namespace orvanel
