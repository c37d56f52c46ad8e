#include "codec/epc96.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace orvanel::epc96 {
namespace {

constexpr std::uint64_t kMax38 = (std::uint64_t{1} << 38) - 1;

struct Example {
  std::string_view hex;
  Fields fields;
};

constexpr Example kExamples[] = {
    {"30340131C8616E40112A8801", {0x30, 1, 5, 19570, 99769, 288000001}},
    {"3030002639616E40112A8801", {0x30, 1, 4, 19570, 99769, 288000001}},
    {"3038131C80616E40112A8801", {0x30, 1, 6, 19570, 99769, 288000001}},
    {"3034FFFFFFFFFFFFFFFFFFFF", {0x30, 1, 5, 4194303, 1048575, kMax38}},
    {"3020FFFFFFFFFFFFFFFFFFFF", {0x30, 1, 0, 274877906943, 15, kMax38}},
};

std::u16string widen(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::string lower(std::string_view hex) {
  std::string s(hex);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Both character types must read the same text to the same bits, and leave
// `out` as it was when they refuse it.
bool parseBoth(std::string_view hex, Bits& out) {
  Bits wide = out;
  const std::u16string text = widen(hex);
  const bool ok = parseHex(std::u16string_view(text), wide);
  EXPECT_EQ(parseHex(hex, out), ok) << hex;
  EXPECT_EQ(out, wide) << hex;
  return ok;
}

TEST(Epc96, WorkedExamplesRoundTrip) {
  for (const auto& x : kExamples) {
    SCOPED_TRACE(x.hex);
    for (const std::string& text : {std::string(x.hex), lower(x.hex)}) {
      Bits bits{};
      ASSERT_TRUE(parseBoth(text, bits));
      Fields fields{};
      EXPECT_TRUE(split(bits, fields));
      EXPECT_EQ(fields, x.fields);
    }
    Bits joined{};
    ASSERT_TRUE(join(x.fields, joined));
    char narrow[24];
    char16_t wide[24];
    writeHex(joined, narrow);
    writeHex(joined, wide);
    EXPECT_EQ(std::string_view(narrow, 24), x.hex);
    EXPECT_EQ(std::u16string_view(wide, 24), widen(x.hex));
  }
}

TEST(Epc96, RefusesTextsThatAreNotTwentyFourHexDigits) {
  const std::string_view bad[] = {
      "G0340131C8616E40112A8801",
      "30340131C8616E4G112A8801",
      "30340131C8616E40112A880G",
      "30340131C8616E40112A88 1",
      "30340131C8616E40112A880",
      "30340131C8616E40112A88011",
      "",
      "30340131C8616E40112A880\xB1",
  };
  for (const auto hex : bad) {
    Bits bits{7, 7};
    EXPECT_FALSE(parseBoth(hex, bits)) << hex;
    EXPECT_EQ(bits, (Bits{7, 7})) << hex;
  }
  // A UTF-16 unit whose low byte is a hex digit is still no digit.
  Bits bits{7, 7};
  EXPECT_FALSE(parseHex(std::u16string_view(u"30340131C8616E40112A88\u0130\u0661"), bits));
  EXPECT_EQ(bits, (Bits{7, 7}));
}

// The 8-bit reader takes eight digits at a time, the 16-bit one a digit at a time: every byte
// value at every position, and runs of digits and letters that put each value in each byte of a
// word, read alike.
TEST(Epc96, EveryByteAtEveryPositionReadsAsOneDigitAtATime) {
  const std::string valid = "3074257BF7194E4000001A85";
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      std::string text = valid;
      text[at] = static_cast<char>(byte);
      Bits bits{7, 7};
      EXPECT_EQ(parseBoth(text, bits), std::isxdigit(static_cast<int>(byte)) != 0)
          << at << " " << byte;
    }
  }
  for (const std::string_view run : {"0123456789ABCDEF", "fedcba9876543210", "FfEeDdCcBbAa0909"}) {
    for (std::size_t shift = 0; shift < run.size(); ++shift) {
      std::string text;
      for (std::size_t i = 0; i < sgtin96::kEpcHexDigits; ++i)
        text += run[(i + shift) % run.size()];
      Bits bits{};
      EXPECT_TRUE(parseBoth(text, bits)) << text;
    }
  }
}

TEST(Epc96, PartitionSevenSplitsOnlyTheFixedFields) {
  Bits bits{};
  ASSERT_TRUE(parseHex(std::string_view("303C0131C8616E40112A8801"), bits));
  Fields fields{9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(split(bits, fields));
  EXPECT_EQ(fields, (Fields{0x30, 1, 7, 0, 0, 0}));
}

TEST(Epc96, JoinRefusesWhatHasNoPlace) {
  const Fields good{0x30, 1, 6, 19570, 99769, 288000001};
  struct Case {
    const char* what;
    Fields fields;
  } const cases[] = {
      {"partition 7", {0x30, 1, 7, 0, 0, 0}},
      {"header", {0x100, 1, 6, 19570, 99769, 288000001}},
      {"filter", {0x30, 8, 6, 19570, 99769, 288000001}},
      {"company", {0x30, 1, 6, 1 << 20, 99769, 288000001}},
      {"item", {0x30, 1, 0, 19570, 16, 288000001}},
      {"serial", {0x30, 1, 6, 19570, 99769, kMax38 + 1}},
  };
  Bits bits{};
  ASSERT_TRUE(join(good, bits));
  for (const auto& c : cases) {
    Bits untouched{7, 7};
    EXPECT_FALSE(join(c.fields, untouched)) << c.what;
    EXPECT_EQ(untouched, (Bits{7, 7})) << c.what;
  }
}

TEST(Epc96, WritesBitTextAndDecimals) {
  Bits bits{};
  ASSERT_TRUE(parseHex(std::string_view("30340131C8616E40112A8801"), bits));
  char16_t text[96];
  writeBitText(bits, text);
  EXPECT_EQ(std::u16string_view(text, 96),
            u"00110000001101000000000100110001110010000110000101101110010000000001000100101010"
            u"1000100000000001");

  struct Case {
    std::uint64_t value;
    std::string_view text;
  } const decimals[] = {
      {0, "0"}, {288000001, "288000001"}, {~std::uint64_t{0}, "18446744073709551615"}};
  for (const auto& d : decimals) {
    char out[20];
    EXPECT_EQ(std::string_view(out, writeDecimal(d.value, out)), d.text);
  }
}

// The digits are counted before they are written: every count from 1 to 20, on each side of a
// power of ten, with and without zeros before it.
TEST(Epc96, PaddedDecimalsOnEitherSideOfEveryPowerOfTen) {
  std::uint64_t power = 1;
  for (int exponent = 0; exponent < 20; ++exponent, power *= 10) {
    for (const std::uint64_t value : {power - 1, power, power + 1}) {
      for (const std::size_t width : {0, 1, 5, 19, 20}) {
        std::string expected = std::to_string(value);
        if (expected.size() < width) expected.insert(0, width - expected.size(), '0');
        char out[24];
        EXPECT_EQ(std::string_view(out, writePaddedDecimal(value, width, out)), expected)
            << value << " in " << width;
      }
    }
  }
}

}  // namespace
}  // namespace orvanel::epc96
