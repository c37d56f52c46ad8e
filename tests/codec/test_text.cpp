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

}  // namespace
}  // namespace orvanel
