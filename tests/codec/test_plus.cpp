// The '+' schemes of TDS 2.x against bits assembled here field by field from
// the rules of TDS 2.x section 14.5, as the GS1 TDT 2.2 artefacts lay them out
// (scheme headers from the '+' scheme files, methods from Table F, encoding
// indicators from Table E, bit counts from Table B), and their round trips.
#include "codec/tds/hostname_tables.h"
#include "codec/tds/plus.h"
#include "codec/tds/plus_internal.h"
#include "codec/tds/plus_reader.h"
#include "tests/codec/bit_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/tds/gs1_forms.h"
#include "tests/library/vectors.h"

namespace orvanel::tds {
namespace {

// value in `width` bits.
std::string bin(unsigned long long value, int width) {
  std::string s;
  for (int i = width - 1; i >= 0; --i) s += ((value >> i) & 1) ? '1' : '0';
  return s;
}
// Each decimal digit in 4 bits (14.5.4, and the AI digits after the EPC).
std::string nibbles(std::string_view digits) {
  std::string s;
  for (char c : digits) s += bin(static_cast<unsigned>(c - '0'), 4);
  return s;
}
// Each character as 7-bit ASCII (14.5.6.6).
std::string Ascii7(std::string_view text) {
  std::string s;
  for (char c : text) s += bin(static_cast<unsigned char>(c), 7);
  return s;
}
// The YYMMDD date of 14.5.8: 7, 4 and 5 bits.
std::string date(unsigned yy, unsigned mm, unsigned dd) {
  return bin(yy, 7) + bin(mm, 4) + bin(dd, 5);
}
std::string padToWords(std::string bits) {
  bits.resize((bits.size() + 15) / 16 * 16, '0');
  return bits;
}

struct Vector {
  const char* what;
  const char* scheme;
  int filter;
  const char* element_string;
  std::string bits;  // before the padding to 16-bit words
};

// URN Code 40 (14.5.6.5): 1600*c1 + 40*c2 + c3 + 1 over " A-Z-.:0-9".
const std::string kGtin = "09506000134352";
const std::vector<Vector> kVectors = {
    {"integer serial (14.5.6.1)", "SGTIN+", 3, "(01)09506000134352(21)12345",
     "11110111"
     "0"
     "011" +
         nibbles(kGtin) +
         "000"
         "00101" +
         bin(12345, 17)},
    {"serial with leading zeros keeps them through its length", "SGTIN+", 0,
     "(01)09506000134352(21)007",
     "11110111"
     "0"
     "000" +
         nibbles(kGtin) +
         "000"
         "00011" +
         bin(7, 10)},
    {"upper-case hex serial (14.5.6.2)", "SGTIN+", 1, "(01)09506000134352(21)ABC",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "001"
         "00011"
         "1010"
         "1011"
         "1100"},
    {"lower-case hex serial (14.5.6.3)", "SGTIN+", 1, "(01)09506000134352(21)abc",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "010"
         "00011"
         "1010"
         "1011"
         "1100"},
    {"URI-safe base 64 serial (14.5.6.4)", "SGTIN+", 1, "(01)09506000134352(21)a_b",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "011"
         "00011" +
         bin(26, 6) + bin(63, 6) + bin(27, 6)},
    {"URN Code 40 serial (14.5.6.5)", "SGTIN+", 1, "(01)09506000134352(21)ABC-12",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "101"
         "00110" +
         bin(1600 * 1 + 40 * 2 + 3 + 1, 16) + bin(1600 * 27 + 40 * 31 + 32 + 1, 16)},
    {"URN Code 40 fills its last word with spaces", "SGTIN+", 1, "(01)09506000134352(21)Q.:ZA",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "101"
         "00101" +
         bin(1600 * 17 + 40 * 28 + 29 + 1, 16) + bin(1600 * 26 + 40 * 1 + 0 + 1, 16)},
    {"7-bit ASCII serial (14.5.6.6)", "SGTIN+", 1, "(01)09506000134352(21)x%y",
     "11110111"
     "0"
     "001" +
         nibbles(kGtin) +
         "100"
         "00011" +
         Ascii7("x%y")},
    {"DSGTIN+ expiry date type 0100 (14.5.3)", "DSGTIN+", 3,
     "(01)09506000134352(21)12345(17)251231",
     "11111011"
     "0"
     "011"
     "0100" +
         date(25, 12, 31) + nibbles(kGtin) +
         "000"
         "00101" +
         bin(12345, 17)},
    {"DSGTIN+ harvest date type 0110", "DSGTIN+", 0, "(01)09506000134352(21)1(7007)240229",
     "11111011"
     "0"
     "000"
     "0110" +
         date(24, 2, 29) + nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4)},
    {"SSCC+ with a lot and an expiry date after the EPC", "SSCC+", 2,
     "(00)106141411234567897(10)ABC(17)250100",
     "11111001"
     "1"
     "010" +
         nibbles("106141411234567897") + nibbles("10") +
         "001"
         "00011"
         "1010"
         "1011"
         "1100" +
         nibbles("17") + date(25, 1, 0)},
    {"GIAI+ delimited numeric with a tail (14.5.5)", "GIAI+", 0, "(8004)0614141ABC",
     "11111010"
     "0"
     "000" +
         nibbles("0614141") +
         "1110"
         "001"
         "00011"
         "1010"
         "1011"
         "1100"},
    {"CPI+ all-digit CPI ends 1111; serial variable-length numeric (14.5.13)", "CPI+", 0,
     "(8010)01234(8011)5",
     "11110000"
     "0"
     "000" +
         nibbles("01234") +
         "1111"
         "0001" +
         bin(5, 4)},
    {"GDTI+ fixed 13 digits then a variable serial", "GDTI+", 0, "(253)9521141000014X1",
     "11110110"
     "0"
     "000" +
         nibbles("9521141000014") +
         "011"
         "00010" +
         bin(23, 6) + bin(53, 6)},
    {"SGCN+ 13 digits then variable numeric with leading zero", "SGCN+", 0, "(255)952114100001405",
     "11111000"
     "0"
     "000" +
         nibbles("9521141000014") + "0010" + bin(5, 7)},
    {"country code after the EPC (14.5.12)", "SGLN+", 0, "(414)9521141000014(254)1(4307)FR",
     "11110010"
     "1"
     "000" +
         nibbles("9521141000014") +
         "000"
         "00001" +
         bin(1, 4) + nibbles("4307") + bin(5, 6) + bin(17, 6)},
    {"a single bit (14.5.7), date and time (14.5.9), a date-only 14.5.11", "SGTIN+", 0,
     "(01)09506000134352(21)1(4321)1(7003)2401312359(7011)240131",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4) + nibbles("4321") + "1" + nibbles("7003") + date(24, 1, 31) + bin(23, 5) +
         bin(59, 6) + nibbles("7011") + "11" + date(24, 1, 31)},
    {"a GRAI without its serial after the EPC: length 0", "SGTIN+", 0,
     "(01)09506000134352(21)1(8003)09521141000014",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4) + nibbles("8003") + nibbles("09521141000014") +
         "000"
         "00000"},
    {"ITIP+ 18 digits", "ITIP+", 0, "(8006)095060001343520102(21)1",
     "11110011"
     "0"
     "000" +
         nibbles("095060001343520102") +
         "000"
         "00001" +
         bin(1, 4)},
    {"GSRN+ and a date range after the EPC (14.5.10)", "GSRN+", 0,
     "(8018)106141411234567897(7007)240101240131",
     "11110100"
     "1"
     "000" +
         nibbles("106141411234567897") + nibbles("7007") + "1" + date(24, 1, 1) + date(24, 1, 31)},
    {"variable-precision date and time (14.5.11)", "GSRNP+", 0,
     "(8017)106141411234567897(7011)2401311259",
     "11110101"
     "1"
     "000" +
         nibbles("106141411234567897") + nibbles("7011") + "01" + date(24, 1, 31) + bin(12, 5) +
         bin(59, 6)},
    {"GRAI+ 14 digits then a serial; a sign bit (14.5.14)", "GRAI+", 0,
     "(8003)09521141000014A(4330)001234-",
     "11110001"
     "1"
     "000" +
         nibbles("09521141000014") +
         "001"
         "00001"
         "1010" +
         nibbles("4330") + bin(1234, 20) + "1"},
};

// Hex that GS1's TDT 2.2 demonstration translator gives for these AIs (padded with zeros to a
// 16-bit word), and that it reads back to them (tests/library/vectors.h).
using orvanel::testing::TranslatedPlus;

class PlusTranslator : public ::testing::TestWithParam<TranslatedPlus> {};

TEST_P(PlusTranslator, EncodesAndDecodesAsGs1sTranslator) {
  const TranslatedPlus& v = GetParam();
  auto list = parseElementString(v.elementString);
  ASSERT_TRUE(list) << v.elementString;
  auto bits = encodeText(v.scheme, static_cast<std::uint8_t>(v.filter), *list);
  ASSERT_TRUE(bits) << static_cast<int>(bits.refusal().kind) << " " << bits.refusal().field;
  EXPECT_EQ(bitsToHex(*bits), v.hex);
  auto epc = decodePlusHex(v.hex);
  ASSERT_TRUE(epc) << static_cast<int>(epc.refusal().kind) << " at " << epc.refusal().position;
  EXPECT_EQ(epc->scheme, v.scheme);
  EXPECT_EQ(epc->filter, v.filter);
  EXPECT_TRUE(epc->canonical);
  auto by_ai = [](AiList l) {
    std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.ai < b.ai; });
    return l;
  };
  EXPECT_EQ(by_ai(epc->ais), by_ai(*list));
}

INSTANTIATE_TEST_SUITE_P(Tdt22, PlusTranslator,
                         ::testing::ValuesIn(orvanel::testing::kTranslatorPlus),
                         [](const auto& info) { return std::to_string(info.index); });

// TDT's BARE_IDENTIFIER level: the artefacts' labels (GRAI+'s "grai", not its
// field's name), DSGTIN+'s date last, and the AIs after the EPC left out. A
// serial may hold ';' and '=' (set 82): the key before it cannot.
TEST(Plus, BareIdentifiersAsTheArtefactsLabelThemAndBack) {
  struct Case {
    const char* scheme;
    const char* elements;
    const char* bare;
  };
  const Case cases[] = {
      {"SGTIN+", "(01)09506000134352(21)A1;serial=2", "gtin=09506000134352;serial=A1;serial=2"},
      {"DSGTIN+", "(01)09506000134352(21)A1;x(17)251231(11)240101",
       "gtin=09506000134352;serial=A1;x;prodDate=240101"},
      {"GRAI+", "(8003)09521141000014X-9(4321)0", "grai=09521141000014X-9"},
      {"SGLN+", "(414)9521141000014(254)ABC", "gln=9521141000014;serial=ABC"},
      {"CPI+", "(8010)0614141AB#7(8011)123456", "cpi=0614141AB#7;serial=123456"},
      {"SSCC+", "(00)106141411234567897", "sscc=106141411234567897"},
  };
  for (const auto& c : cases) {
    auto ais = parseElementString(c.elements);
    ASSERT_TRUE(ais) << c.elements;
    auto bits = encodeText(c.scheme, 0, *ais);
    ASSERT_TRUE(bits) << c.elements;
    auto epc = decodePlusBits(*bits);
    ASSERT_TRUE(epc) << c.elements;
    EXPECT_EQ(plusBareIdentifier(*epc), c.bare);
    auto back = parsePlusBareIdentifier(c.scheme, c.bare);
    ASSERT_TRUE(back) << c.bare << " " << static_cast<int>(back.refusal().kind);
    const AiList own(epc->ais.begin(), epc->ais.begin() + std::ptrdiff_t(epc->epcAis));
    EXPECT_EQ(*back, own) << c.bare;
  }
  EXPECT_EQ(parsePlusBareIdentifier("SGTIN+", "sscc=106141411234567897").refusal().kind,
            RefusalKind::UnknownForm);
  EXPECT_EQ(parsePlusBareIdentifier("DSGTIN+", "gtin=09506000134352;serial=A1").refusal().kind,
            RefusalKind::Malformed);
  EXPECT_EQ(parsePlusBareIdentifier("DSGTIN+", "gtin=09506000134352;serial=A1;useByDate=240101")
                .refusal()
                .kind,
            RefusalKind::Malformed);
}

class PlusVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(PlusVectors, EncodesToTheAssembledBitsAndDecodesBack) {
  const Vector& v = GetParam();
  auto list = parseElementString(v.element_string);
  ASSERT_TRUE(list) << v.element_string;
  const std::string expected = padToWords(v.bits);
  auto bits = encodeText(v.scheme, static_cast<std::uint8_t>(v.filter), *list);
  ASSERT_TRUE(bits) << static_cast<int>(bits.refusal().kind) << " " << bits.refusal().field;
  EXPECT_EQ(*bits, expected);

  auto epc = decodePlusHex(bitsToHex(expected));
  ASSERT_TRUE(epc) << static_cast<int>(epc.refusal().kind) << " at " << epc.refusal().position;
  EXPECT_EQ(epc->scheme, v.scheme);
  EXPECT_EQ(epc->filter, v.filter);
  EXPECT_TRUE(epc->canonical);
  EXPECT_EQ(epc->dataToggle, epc->epcAis < epc->ais.size());
  EXPECT_EQ(*writeElementString(epc->ais), v.element_string);
  // The unpadded bit text reads the same.
  auto unpadded = decodePlusBits(v.bits);
  ASSERT_TRUE(unpadded);
  EXPECT_EQ(unpadded->ais, epc->ais);
}

INSTANTIATE_TEST_SUITE_P(Tds2, PlusVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Plus, ReadsALongerEncodingThanNeededAndSaysSo) {
  // "123" in 7-bit ASCII where the integer encoding is shorter.
  const std::string bits =
      "11110111"
      "0"
      "000" +
      nibbles(kGtin) +
      "100"
      "00011" +
      Ascii7("123");
  auto epc = decodePlusBits(bits);
  ASSERT_TRUE(epc);
  EXPECT_EQ(epc->ais[1], (AiElement{"21", "123"}));
  EXPECT_FALSE(epc->canonical);
}

TEST(Plus, DsgtinTakesTheLowestDateTypeWhereverItStandsAndCarriesTheOthersAfter) {
  const AiList list = {
      {"7007", "240101240131"}, {"01", kGtin}, {"17", "251231"}, {"21", "9"}, {"15", "250601"}};
  auto bits = encodeText("DSGTIN+", 0, list);
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->substr(12, 4), "0010");  // AI 15, though AI 17 comes first
  auto epc = decodePlusBits(*bits);
  ASSERT_TRUE(epc);
  const AiList expected = {
      {"01", kGtin}, {"21", "9"}, {"15", "250601"}, {"7007", "240101240131"}, {"17", "251231"}};
  EXPECT_EQ(epc->ais, expected);
  EXPECT_EQ(epc->epcAis, 3u);
  EXPECT_TRUE(epc->dataToggle);
}

TEST(Plus, DsgtinWithALowerDateTypeAfterTheEpcIsNotCanonical) {
  // Written with AI 16 in the EPC and AI 17 after it, then the two swapped,
  // as another encoder might: readable, but not what encodePlus writes.
  auto written =
      encodeText("DSGTIN+", 0, {{"01", kGtin}, {"21", "9"}, {"16", "251231"}, {"17", "251231"}});
  ASSERT_TRUE(written);
  std::string bits = *written;
  ASSERT_EQ(bits.substr(12, 4), "0011");
  const std::string date = bits.substr(16, 16);
  const auto further = bits.find(nibbles("17") + date, 32);
  ASSERT_NE(further, std::string::npos);
  bits.replace(12, 4, "0100");
  bits.replace(further, 8, nibbles("16"));
  auto epc = decodePlusBits(bits);
  ASSERT_TRUE(epc);
  EXPECT_EQ(epc->ais[2], (AiElement{"17", "251231"}));
  EXPECT_EQ(epc->ais[3], (AiElement{"16", "251231"}));
  EXPECT_FALSE(epc->canonical);
  auto again = encodeText("DSGTIN+", 0, epc->ais);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *written);
}

TEST(Plus, AnAiOfAllZeroBitsNeverGoesLast) {
  // An SSCC of zeros after the EPC is all zero bits: last, it would read as padding.
  const AiList list = {{"01", kGtin}, {"21", "9"}, {"00", "000000000000000000"}, {"10", "A"}};
  auto bits = encodeText("SGTIN+", 0, {list[0], list[1], list[3], list[2]});
  ASSERT_TRUE(bits);
  auto epc = decodePlusBits(*bits);
  ASSERT_TRUE(epc);
  EXPECT_EQ(epc->ais, list);
  auto alone = encodeText("SGTIN+", 0, {list[0], list[1], list[2]});
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.refusal().field, "00");
}

// No EPC bank holds more than kMaxEpcBits (EPC Gen2: a PC word counts at most 31 16-bit
// words of EPC): a '+' EPC longer than that is refused, written or read, with its length.
TEST(Plus, NoEpcIsLongerThanABankHolds) {
  const std::string value = "a!b!c!d!e!f!g!h!i!j!k!l!m!n!o!";  // 30 characters of 7 bits
  const AiList list = {{"01", kGtin}, {"21", "9"}, {"240", value}};
  auto fits = encodePlus("SGTIN+", 0, list);
  ASSERT_TRUE(fits);
  AiList longer = list;
  longer.push_back({"241", value});
  auto refused = encodePlus("SGTIN+", 0, longer);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.refusal().kind, RefusalKind::WrongLength);
  EXPECT_EQ(refused.refusal().maximum, kMaxEpcBits);
  // 12 + 56 + 12 bits of the EPC, then 12 + 3 + 5 + 30 * 7 for each further AI.
  EXPECT_EQ(refused.refusal().length, 80u + 2 * 230);
  // Read from hex: up to a whole bank of zeros after it, and not a digit more.
  std::string hex = toHex(*fits);
  hex.resize(kMaxEpcBits / 4, '0');
  auto read = decodePlusHex(hex);
  ASSERT_TRUE(read) << int(read.refusal().kind);
  EXPECT_EQ(read->ais, list);
  EXPECT_EQ(decodePlusHex(hex + "0").refusal().kind, RefusalKind::WrongLength);
  EXPECT_EQ(decodePlusBits(std::string(kMaxEpcBits + 1, '0')).refusal().kind,
            RefusalKind::WrongLength);
}

TEST(Plus, LongValuesUseBigIntegers) {
  // 90 digits of AI 91 take the integer encoding: 299 bits (Table B).
  const std::string digits(90, '9');
  auto bits = encodeText("SSCC+", 0, {{"00", "106141411234567897"}, {"91", digits}});
  ASSERT_TRUE(bits);
  const std::size_t at = 12 + 72 + 8;
  EXPECT_EQ(bits->substr(at, 3 + 7),
            "000"
            "1011010");
  EXPECT_EQ((*bits)[at + 10], '1');  // 10^90 - 1 needs all 299 bits
  auto epc = decodePlusBits(*bits);
  ASSERT_TRUE(epc);
  EXPECT_EQ(epc->ais[1].value, digits);
}

struct BadBits {
  const char* what;
  std::string bits;
  RefusalKind kind;
  std::size_t position;
};

const std::string kSgtinHead =
    "11110111"
    "0"
    "000" +
    nibbles(kGtin);
const std::vector<BadBits> kBadBits = {
    {"no scheme has header 0x30 here", bin(0x30, 8) + std::string(88, '0'),
     RefusalKind::UnknownHeader, 0},
    {"too short for a header", "1111", RefusalKind::WrongLength, 0},
    {"GTIN with a wrong check digit",
     "11110111"
     "0"
     "000" +
         nibbles("09506000134353") +
         "000"
         "00001" +
         bin(1, 4),
     RefusalKind::BadCheckDigit, 12},
    {"a digit nibble above 9",
     "11110111"
     "0"
     "000" +
         nibbles("0950600013435") + "1010",
     RefusalKind::OutOfRange, 12 + 52},
    {"the serial runs past the end",
     kSgtinHead + "000"
                  "00101"
                  "0101",
     RefusalKind::WrongLength, 12 + 56 + 8},
    {"a serial of length 0",
     kSgtinHead + "000"
                  "00000"
                  "0000",
     RefusalKind::WrongLength, 12 + 56 + 3},
    {"GRAI+ without its serial: an EPC needs one (TDS section 7)",
     "11110001"
     "0"
     "000" +
         nibbles("09521141000014") +
         "000"
         "00000",
     RefusalKind::WrongLength, 12 + 56 + 3},
    {"SGCN+ without its serial",
     "11111000"
     "0"
     "000" +
         nibbles("9521141000014") + "0000",
     RefusalKind::WrongLength, 12 + 52},
    {"a GIAI+ of a company prefix alone",
     "11111010"
     "0"
     "000" +
         nibbles("0614") + "1111",
     RefusalKind::DoesNotFit, 12},
    {"encoding indicator 110 is not in Table E",
     kSgtinHead + "110"
                  "00001"
                  "0001",
     RefusalKind::OutOfRange, 12 + 56},
    {"an integer of 10^n or more",
     kSgtinHead +
         "000"
         "00001" +
         bin(10, 4),
     RefusalKind::OutOfRange, 12 + 56 + 8},
    {"a 7-bit character outside sets 82 and 39",
     kSgtinHead +
         "100"
         "00001" +
         bin('$', 7),
     RefusalKind::BadCharacter, 12 + 56 + 8},
    {"a URN Code 40 word of 0",
     kSgtinHead +
         "101"
         "00001" +
         bin(0, 16),
     RefusalKind::OutOfRange, 12 + 56 + 8},
    {"a URN Code 40 space inside the length",
     kSgtinHead +
         "101"
         "00010" +
         bin(1600 + 1, 16),
     RefusalKind::BadCharacter, 12 + 56 + 8},
    {"a bit after the EPC without the data toggle",
     kSgtinHead +
         "000"
         "00001" +
         bin(1, 4) + "0001",
     RefusalKind::NonZeroPadding, 12 + 56 + 12 + 3},
    {"a data toggle with nothing after the EPC",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4),
     RefusalKind::Malformed, 8},
    {"an AI after the EPC that Table K does not know",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4) + nibbles("05") + "0000",
     RefusalKind::UnknownAi, 12 + 56 + 12},
    {"the same AI twice",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4) + nibbles("21") +
         "000"
         "00001" +
         bin(2, 4),
     RefusalKind::Malformed, 12 + 56 + 12 + 8},
    {"DSGTIN+ date type 0111 has no AI",
     "11111011"
     "0"
     "000"
     "0111" +
         date(25, 1, 1),
     RefusalKind::OutOfRange, 12},
    {"DSGTIN+ month 13",
     "11111011"
     "0"
     "000"
     "0000" +
         date(25, 13, 1),
     RefusalKind::OutOfRange, 16 + 7},
    {"a year above 99",
     "11111011"
     "0"
     "000"
     "0000" +
         date(100, 1, 1),
     RefusalKind::OutOfRange, 16},
    {"AI 7258 needs TDS 14.5.15, which the codec lacks",
     "11110111"
     "1"
     "000" +
         nibbles(kGtin) +
         "000"
         "00001" +
         bin(1, 4) + nibbles("7258") + "00010001",
     RefusalKind::NotEncodable, 12 + 56 + 12 + 16},
};

class PlusRefusals : public ::testing::TestWithParam<BadBits> {};

TEST_P(PlusRefusals, RefuseWithThePlace) {
  const BadBits& b = GetParam();
  auto epc = decodePlusBits(b.bits);
  ASSERT_FALSE(epc) << b.what;
  EXPECT_EQ(epc.refusal().kind, b.kind) << b.what;
  EXPECT_EQ(epc.refusal().position, b.position) << b.what;
}

INSTANTIATE_TEST_SUITE_P(Bits, PlusRefusals, ::testing::ValuesIn(kBadBits),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Plus, RefusesTextThatIsNotBits) {
  EXPECT_EQ(decodePlusHex("F70G").refusal().kind, RefusalKind::NotHex);
  EXPECT_EQ(decodePlusHex("F70G").refusal().position, 3u);
  EXPECT_EQ(decodePlusBits("1111 0111").refusal().position, 4u);
}

TEST(Plus, EncoderRefusals) {
  const AiList sgtin = {{"01", kGtin}, {"21", "1"}};
  EXPECT_EQ(encodeText("SGTIN-96", 0, sgtin).refusal().kind, RefusalKind::UnknownScheme);
  EXPECT_EQ(encodeText("SGTIN+", 8, sgtin).refusal().field, "filter");
  EXPECT_EQ(encodeText("SSCC+", 0, sgtin).refusal().field, "missing");
  EXPECT_EQ(encodeText("SSCC+", 0, sgtin).refusal().detail, "00");
  EXPECT_EQ(encodeText("DSGTIN+", 0, sgtin).refusal().field, "dateType");
  EXPECT_EQ(encodeText("SGTIN+", 0, {{"01", kGtin}, {"21", "1"}, {"7258", "1/2"}}).refusal().kind,
            RefusalKind::NotEncodable);
  // An all-zero SSCC last after the EPC would read back as padding.
  EXPECT_EQ(encodeText("SGTIN+", 0, {{"01", kGtin}, {"21", "1"}, {"00", std::string(18, '0')}})
                .refusal()
                .kind,
            RefusalKind::DoesNotFit);
  // An EPC identifies one object: a GRAI, GDTI or GCN needs its serial.
  EXPECT_EQ(encodeText("GRAI+", 0, {{"8003", "09521141000014"}}).refusal().field, "8003");
  EXPECT_EQ(encodeText("GDTI+", 0, {{"253", "9521141000014"}}).refusal().field, "253");
  EXPECT_EQ(encodeText("SGCN+", 0, {{"255", "9521141000014"}}).refusal().field, "255");
  // ... and a GIAI or CPI a reference after its company prefix of 4 digits or more.
  EXPECT_EQ(encodeText("GIAI+", 0, {{"8004", "0614"}}).refusal().kind, RefusalKind::DoesNotFit);
  EXPECT_EQ(encodeText("CPI+", 0, {{"8010", "0614"}, {"8011", "1"}}).refusal().kind,
            RefusalKind::DoesNotFit);
}

// TDS 2.3 section 14.5.16: a '++' EPC is its '+' twin with a Digital Link hostname after the
// twin's AIs. Annex E.3's four worked examples (with the errata of the headers of SSCC++ and
// ITIP++, which it prints as their twins' F9 and F3), read and written.
TEST(PlusPlus, ReadsAndWritesTheWorkedExamples) {
  struct Case {
    std::string_view hex, scheme;
    unsigned filter;
    std::string_view elements;
  } const cases[] = {
      {"FD3795211411234538566CB0AFC525065F1876F0D996D800", "SGTIN++", 3,
       "(01)79521141123453(21)32a/b"},
      {"FC342CDE795211411234538566CB0AFC525065F1876F0D996D80", "DSGTIN++", 3,
       "(01)79521141123453(21)32a/b(17)220630"},
      {"EF009520123456789123592832F8C3B786CCB6C0", "SSCC++", 0, "(00)095201234567891235"},
      {"ED309521141123454010266AE27FDF3592832F8C3B786CCB6C00", "ITIP++", 3,
       "(8006)095211411234540102(21)rif981"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const auto epc = decodePlusHex(c.hex);
    ASSERT_TRUE(epc) << int(epc.refusal().kind) << " at " << epc.refusal().position;
    EXPECT_EQ(epc->scheme, c.scheme);
    EXPECT_EQ(epc->filter, c.filter);
    EXPECT_EQ(epc->host, "id.example.com");
    EXPECT_TRUE(epc->canonical);
    EXPECT_EQ(*writeElementString(epc->ais), c.elements);
    const auto bits = encodePlus(c.scheme, std::uint8_t(c.filter), epc->ais, epc->host);
    ASSERT_TRUE(bits);
    EXPECT_EQ(toHex(*bits), c.hex);
  }
  EXPECT_EQ(encodePlus("SGTIN++", 0, {{"01", kGtin}, {"21", "1"}}).refusal().field, "hostname");
}

// The hostname in the encoding of fewest bits: URN Code 40 (upper case only), 7-bit ASCII, or
// 7-bit with Table A's one-code and Table B's escape-and-index substitutions; read back the same.
TEST(PlusPlus, WritesEachHostnameInItsShortestEncoding) {
  struct Case {
    std::string_view host;
    std::size_t bits;  // the field's, flag and length included; 0: refused with `kind` at `at`
    RefusalKind kind = {};
    std::size_t at = 0;
  } const cases[] = {
      {"id.example.com", 7 + 9 * 7},      // id. example .com: Annex E.3's length 9
      {"ID.EXAMPLE.COM", 7 + 5 * 16},     // URN Code 40: 14 characters in 5 words
      {"www.example.co.uk", 7 + 10 * 7},  // www. example .co.uk (B3, 2 units)
      {"a.de", 7 + 3 * 7},                // a .de (B1)
      {"shop.lk", 7 + 6 * 7},             // shop .lk (B2)
      {"ABC", 7 + 16},                    // one word of Code 40 beats three 7-bit codes
      {"x.example.org:8080", 7 + 15 * 7},
      {"a_b", 0, RefusalKind::BadCharacter, 1},
      {"", 0, RefusalKind::DoesNotFit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const auto field = plus::hostnameBits(c.host);
    if (c.bits == 0) {
      ASSERT_FALSE(field);
      EXPECT_EQ(field.refusal().kind, c.kind);
      EXPECT_EQ(field.refusal().position, c.at);
      continue;
    }
    ASSERT_TRUE(field) << int(field.refusal().kind);
    EXPECT_EQ(field->size, c.bits);
    const auto bits = encodePlus("SGTIN++", 1, {{"01", kGtin}, {"21", "1"}}, c.host);
    ASSERT_TRUE(bits);
    const auto epc = decodePlus(*bits);
    ASSERT_TRUE(epc);
    EXPECT_EQ(epc->host, c.host);
    EXPECT_TRUE(epc->canonical);
  }
  // At most 63 units of 7 bits, and a label of at most 63 characters.
  const std::string labels = std::string(31, 'a') + "." + std::string(31, 'a');
  EXPECT_TRUE(plus::hostnameBits(labels));
  EXPECT_EQ(plus::hostnameBits(labels + "a").refusal().kind, RefusalKind::WrongLength);
  EXPECT_TRUE(plus::hostnameBits(std::string(63, 'a')));
  EXPECT_EQ(plus::hostnameBits(std::string(64, 'a')).refusal().kind, RefusalKind::Malformed);
}

// What another encoder may write is read: "www." as 0x1F as well as 0x23, and a hostname in a
// longer encoding than needed, which is then not canonical; what no hostname holds is refused.
TEST(PlusPlus, ReadsAnyEncodingOfAHostname) {
  auto field = [](std::initializer_list<std::pair<unsigned, unsigned>> pieces) {
    BitString bits;
    for (auto [value, width] : pieces) BitWriter{bits}.put(value, width);
    return bits;
  };
  struct Case {
    BitString bits;
    std::string_view host;  // empty: refused with `kind`
    bool canonical = true;
    RefusalKind kind = {};
  } const cases[] = {
      {field({{1, 1}, {2, 6}, {0x23, 7}, {'x', 7}}), "www.x"},
      {field({{1, 1}, {2, 6}, {0x1F, 7}, {'x', 7}}), "www.x", false},
      {field({{1, 1}, {4, 6}, {'i', 7}, {'d', 7}, {'.', 7}, {'x', 7}}), "id.x", false},  // 0x20
      {field({{1, 1}, {3, 6}, {'x', 7}, {0x00, 7}, {127, 7}}), "x.li"},  // B1's last
      // Characters a hostname may hold that make none (RFC 1123), where the field starts.
      {field({{1, 1}, {3, 6}, {'a', 7}, {'.', 7}, {'.', 7}}), "", true, RefusalKind::Malformed},
      {field({{1, 1}, {2, 6}, {'-', 7}, {'a', 7}}), "", true, RefusalKind::Malformed},
      {field({{0, 1}, {3, 6}, {1600 * 1 + 40 * 2 + 3 + 1, 16}}), "ABC"},
      {field({{1, 1}, {0, 6}}), "", true, RefusalKind::Malformed},
      {field({{1, 1}, {1, 6}, {'_', 7}}), "", true, RefusalKind::BadCharacter},
      {field({{1, 1}, {2, 6}, {0x02, 7}, {100, 7}}), "", true, RefusalKind::BadCharacter},
      {field({{0, 1}, {3, 6}, {0, 16}}), "", true, RefusalKind::BadCharacter},
      {field({{1, 1}, {5, 6}, {'a', 7}}), "", true, RefusalKind::WrongLength},
  };
  // Each escape of Table B with an index one past its table (where 7 bits hold one: B1 fills
  // them), and with the last 7-bit index: refused at the escape, after the field's flag and
  // length and the 'x' before it.
  const std::span<const std::string_view> tablesB[] = {hostname::kTableB1, hostname::kTableB2,
                                                       hostname::kTableB3};
  for (unsigned escape = 0; escape < 3; ++escape) {
    for (const std::size_t index : {tablesB[escape].size(), std::size_t{127}}) {
      if (index > 127 || index < tablesB[escape].size()) continue;
      SCOPED_TRACE(std::to_string(escape) + " " + std::to_string(index));
      const BitString bits = field({{1, 1}, {3, 6}, {'x', 7}, {escape, 7}, {unsigned(index), 7}});
      plus::Reader in(bits);  // which reads the bits where they are
      std::string host;
      bool canonical = true;
      const auto r = plus::readHostname(in, host, canonical);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->kind, RefusalKind::BadCharacter);
      EXPECT_EQ(r->position, 1u + 6 + 7);
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(toBitText(c.bits));
    plus::Reader in(c.bits);
    std::string host;
    bool canonical = true;
    const auto r = plus::readHostname(in, host, canonical);
    if (c.host.empty()) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->kind, c.kind);
      continue;
    }
    ASSERT_FALSE(r) << int(r->kind);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(canonical, c.canonical);
  }
}

}  // namespace
}  // namespace orvanel::tds
