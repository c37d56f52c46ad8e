#include <orvanel/window/convert.h>

#include <gtest/gtest.h>

#include <random>

#include <orvanel/window/errors.h>
#include "codec/text.h"
#include "tests/codec/expect_refusal.h"

using namespace orvanel::window;

namespace orvanel {
namespace {

std::string show(std::u16string_view s) { return toUtf8(s); }

// Accepted texts and their values.
struct Accepted {
  std::u16string_view text;
  std::int32_t value;
};

// Hexadecimal is taken as a 32-bit pattern, so $FFFFFFFF is -1, and a minus sign then negates with
// wraparound: -$FFFFFFFF is 1 and -$80000000 stays the lowest value. That value is spelled
// -2147483647 - 1 because 2147483648 does not fit an int.
constexpr Accepted kAccepted[] = {
    {u"0", 0},
    {u"42", 42},
    {u"000000042", 42},
    {u"   7", 7},
    {u"+7", 7},
    {u"-7", -7},
    {u"  -0", 0},
    {u"2147483647", 2147483647},
    {u"-2147483648", -2147483647 - 1},
    {u"0000000002147483647", 2147483647},
    {u"$1F", 31},
    {u"$1f", 31},
    {u"x10", 16},
    {u"X10", 16},
    {u"0x10", 16},
    {u"0XfF", 255},
    {u"-$10", -16},
    {u"+0x10", 16},
    {u"$7FFFFFFF", 2147483647},
    {u"$80000000", -2147483647 - 1},
    {u"$FFFFFFFF", -1},
    {u"-$FFFFFFFF", 1},
    {u"-$80000000", -2147483647 - 1},
    {u"$00000000FFFFFFFF", -1},  // leading zeros are not significant
    {u"$0", 0},
};

// Refused texts: the error names each whole.
constexpr std::u16string_view kRefused[] = {
    u"",           u"   ",         u"+",          u"-",           u"+-1",
    u"--1",        u"- 1",         u"1 ",         u"1a",          u"12ab",
    u"$",          u"0x",          u"-$",         u"x",           u"$-1",
    u"$ 1",        u"$1G",         u"2147483648", u"-2147483649", u"99999999999",
    u"$100000000", u"0x123456789", u"1.5",        u"1,000",       u"\t1",
    u"\u00A01",    u"\uFF11",      u"\u0661",     u"00x1",        u"0x0x1",
};

TEST(TextToInt, AcceptsTheGrammar) {
  for (const auto& c : kAccepted) {
    EXPECT_EQ(TextToInt(c.text), c.value) << show(c.text);
    EXPECT_EQ(TryTextToInt(c.text), c.value) << show(c.text);
  }
}

TEST(TextToInt, RefusesEverythingElseNamingTheWholeText) {
  // Spaces are skipped at the front alone: one after the sign or at the end is refused, as are a
  // tab, a no-break space and digits outside ASCII.
  for (const auto text : kRefused) {
    EXPECT_FALSE(TryTextToInt(text)) << show(text);
    SCOPED_TRACE(show(text));
    if (const auto e = testing::thrown<ConversionError>([&] { TextToInt(text); })) {
      EXPECT_EQ(e->offendingText(), text);
      EXPECT_EQ(e->message(), u"'" + std::u16string(text) + u"' is not a valid integer value");
      EXPECT_EQ(std::string(e->what()), toUtf8(e->message()));
    }
  }
}

TEST(IntToText, PlainDecimal) {
  EXPECT_EQ(IntToText(0), u"0");
  EXPECT_EQ(IntToText(-45), u"-45");
  EXPECT_EQ(IntToText(274877906943), u"274877906943");
  // The lowest 64-bit value has no positive counterpart, so negating it before taking digits would
  // overflow.
  EXPECT_EQ(IntToText(INT64_MIN), u"-9223372036854775808");
}

TEST(HexStrToBitStr, FourBitsPerDigitEitherCase) {
  EXPECT_EQ(HexStrToBitStr(u"30"), u"00110000");
  EXPECT_EQ(HexStrToBitStr(u"abcdef"), HexStrToBitStr(u"ABCDEF"));
  EXPECT_EQ(HexStrToBitStr(u"09AF"), u"0000100110101111");
  EXPECT_EQ(HexStrToBitStr(u""), u"");
}

TEST(HexStrToBitStr, NamesTheRightmostBadCharacter) {
  struct Case {
    // The error names a dollar sign and one character, not the whole text. In x1y both letters are
    // bad, and the y is named because it is further right.
    std::u16string_view hex, offending;
  } const cases[] = {{u"3G", u"$G"}, {u"x1y", u"$y"}, {u" 1", u"$ "}, {u"\uFF11", u"$\uFF11"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.hex));
    if (const auto e = testing::thrown<ConversionError>([&] { HexStrToBitStr(c.hex); })) {
      EXPECT_EQ(e->offendingText(), c.offending);
    }
  }
}

TEST(BitStrToHexStr, GroupsFromTheRight) {
  EXPECT_EQ(BitStrToHexStr(u"101"), u"5");
  // 11111 splits as 1 and 1111, giving 1F; grouping from the left would give another value.
  EXPECT_EQ(BitStrToHexStr(u"11111"), u"1F");
  EXPECT_EQ(BitStrToHexStr(u""), u"");
  EXPECT_EQ(BitStrToHexStr(u"1x1y"), u"A");  // anything but '1' counts as 0
  EXPECT_EQ(BitStrToHexStr(std::u16string(96, u'1')), std::u16string(24, u'F'));
}

TEST(BitStrToInt, ExactValues) {
  EXPECT_EQ(BitStrToInt(u"00000000010001001010101000100000000001"), 288000001);
  EXPECT_EQ(BitStrToInt(std::u16string(38, u'1')), 274877906943);
  // Bit 31 is a value bit here, not a sign: the result is 2147483648, beyond a 32-bit int.
  EXPECT_EQ(BitStrToInt(u"1" + std::u16string(31, u'0')), 2147483648);
  EXPECT_EQ(BitStrToInt(std::u16string(40, u'1')), 1099511627775);
  EXPECT_EQ(BitStrToInt(u""), 0);
  EXPECT_EQ(BitStrToInt(u"2"), 2);  // each character is read as a decimal digit
}

TEST(BitStrToInt, RefusesNonDigitsNamingTheCharacter) {
  if (const auto e = testing::thrown<ConversionError>([] { BitStrToInt(u"01a1"); })) {
    EXPECT_EQ(e->offendingText(), u"a");
  }
}

TEST(IntToBitStr, PadsButNeverCuts) {
  EXPECT_EQ(IntToBitStr(0, 4), u"0000");
  // The width is a minimum, so 5 keeps its three bits at width 2. A negative value gives zeros.
  EXPECT_EQ(IntToBitStr(5, 2), u"101");
  EXPECT_EQ(IntToBitStr(-3, 3), u"000");
  EXPECT_EQ(IntToBitStr(2147483647, 0), std::u16string(31, u'1'));
  EXPECT_EQ(IntToBitStr(19570, 24), u"000000000100110001110010");
}

TEST(IntToBitStr, RoundTripsThroughBitStrToInt) {
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<std::int32_t> values(0, 2147483647);
  for (int i = 0; i < 20000; ++i) {
    // The first 32 rounds take 0, 1, 3, 7 and so on up to the largest int, which is written out
    // because 1 << 31 less 1 would overflow.
    const std::int32_t v = i < 32 ? (i == 31 ? 2147483647 : (1 << i) - 1) : values(rng);
    const int width = i % 41;
    const auto bits = IntToBitStr(v, width);
    ASSERT_EQ(BitStrToInt(bits), v) << v << " at width " << width;
    ASSERT_GE(static_cast<int>(bits.size()), width);
    // Going through hexadecimal pads on the left to whole digits, so 5 bits come back as 8 and the
    // first 3 are dropped before comparing.
    ASSERT_EQ(HexStrToBitStr(BitStrToHexStr(bits)).substr((4 - bits.size() % 4) % 4), bits);
  }
}

}  // namespace
}  // namespace orvanel
