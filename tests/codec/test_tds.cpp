/*
 * Tests the SGTIN-96 interface whose parsers return plain values, so a refusal does not show in
 * the result. Good input is parsed to epc96::Fields and compared through the hex and text writers,
 * and bad input goes through testing::expectRefusal, which runs the call and compares rule and
 * text. check differs from the parsers in returning its refusal directly. Header names and the
 * shortening of quoted input are tested here as well.
 */
#include "codec/tds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/codec/expect_refusal.h"

namespace orvanel::tds {
namespace {

using epc96::Fields;

// The text runs from the buffer to the pointer the writer returns. A writer whose output could
// pass kLongestForm would overrun the buffer.
std::string form(char* (*write)(const Fields&, char*) noexcept, const Fields& f) {
  char buffer[kLongestForm];
  return {buffer, write(f, buffer)};
}

// join must accept the fields before the bits mean anything. The 24 digits are not
// zero-terminated, so the size goes with them.
std::string hexOf(const Fields& f) {
  epc96::Bits bits{};
  EXPECT_TRUE(epc96::join(f, bits));
  char hex[24];
  epc96::writeHex(bits, hex);
  return {hex, sizeof hex};
}

// Vectors published in the GS1 EPC Tag Data Standard (section numbers as
// in TDS 1.6 to 2.x).
struct TdsVector {
  const char* section;
  const char* gtin;
  unsigned companyDigits, filter;
  std::uint64_t serial;
  const char* hex;  // empty where the section gives no binary encoding
  const char* pureIdentity;
  const char* tag;
};

// The rows without hex still go through each text form; a new row must have a filter other than 0,
// or the tag URI check below proves nothing about where the filter came from.
const TdsVector kTdsVectors[] = {
    {"Appendix E.1/E.2 (SGTIN-96 encoding and decoding)", "80614141123458", 7, 3, 6789,
     "3074257BF7194E4000001A85", "urn:epc:id:sgtin:0614141.812345.6789",
     "urn:epc:tag:sgtin-96:3.0614141.812345.6789"},
    {"section 7.1.2 (GTIN to SGTIN)", "10614141007346", 7, 1, 2, "",
     "urn:epc:id:sgtin:0614141.100734.2", "urn:epc:tag:sgtin-96:1.0614141.100734.2"},
    {"section 6.3.1 (SGTIN pure identity URI)", "10614141123459", 7, 3, 400, "",
     "urn:epc:id:sgtin:0614141.112345.400", "urn:epc:tag:sgtin-96:3.0614141.112345.400"},
};

TEST(Tds, PublishedVectorsAllWays) {
  for (const auto& v : kTdsVectors) {
    SCOPED_TRACE(v.section);
    // The GTIN carries neither the company prefix length nor filter and serial, so the three come
    // from the row.
    const Fields f = fromGtin(v.gtin, v.companyDigits, v.filter, v.serial);
    EXPECT_FALSE(check(f));
    if (*v.hex) {
      EXPECT_EQ(hexOf(f), v.hex);
    }
    EXPECT_EQ(form(writePureIdentityUri, f), v.pureIdentity);
    EXPECT_EQ(form(writeTagUri, f), v.tag);
    EXPECT_EQ(form(writeGtin14, f), v.gtin);
    // Both URI forms must lead back to the fields made from the GTIN. The pure identity takes its
    // filter from the argument, the tag URI from its own text.
    EXPECT_EQ(fromUri(v.pureIdentity, v.filter), f);
    bool hasFilter = false;
    EXPECT_EQ(fromUri(v.tag, 0, &hasFilter), f);
    EXPECT_TRUE(hasFilter);
  }
}

TEST(Tds, EveryPartitionPadsToItsDigitCounts) {
  // The same GTIN split at each company prefix length: its indicator digit 1
  // leads the item reference.
  for (unsigned l = kFewestCompanyDigits; l <= kMostCompanyDigits; ++l) {
    SCOPED_TRACE(l);
    // The 13 digits before the check digit are divided between the two parts: l = 12 leaves one
    // item digit in partition 0, l = 6 leaves seven in partition 6.
    const unsigned k = 13 - l;
    const Fields f = fromGtin("10000000000007", l, 0, 0);
    EXPECT_EQ(f.partition, 12 - l);
    EXPECT_EQ(kPartitionDigits[f.partition].itemDigits, k);
    EXPECT_EQ(f.company, 0u);
    EXPECT_EQ(form(writeCompanyPrefix, f), std::string(l, '0'));
    EXPECT_EQ(form(writeItemReference, f), "1" + std::string(k - 1, '0'));
    EXPECT_EQ(form(writeGtin14, f), "10000000000007");
  }
}

TEST(Tds, ShorterGtinsArePaddedToFourteen) {
  // Stated with all 14 digits, as the value the 13- and 12-digit spellings below must equal.
  // Leading zeros do not change the check digit, as the weights run from the right.
  const Fields gtin14 = fromGtin("00614141123452", 7, 1, 5);
  EXPECT_EQ(fromGtin("0614141123452", 7, 1, 5), gtin14);
  EXPECT_EQ(fromGtin("614141123452", 7, 1, 5), gtin14);
  EXPECT_EQ(form(writeGtin14, fromGtin("96385074", 6, 1, 0)), "00000096385074");
}

TEST(Tds, CheckNamesWhatTdsForbids) {
  struct Case {
    Fields fields;
    Sgtin96Rule rule;
    // The number found and the largest one allowed. For a wrong header the maximum is 0, as no
    // limit applies.
    std::uint64_t value, maximum;
  };
  // Partition 7 is reported against 6, the last row. The company and item cases are one past the
  // digits of their row, such as 10 where partition 0 leaves a single item digit.
  const Case cases[] = {
      {{0x31, 1, 5, 1, 1, 1}, Sgtin96Rule::HeaderNotSgtin96, 0x31, 0},
      {{0x30, 1, 7, 0, 0, 0}, Sgtin96Rule::PartitionWithoutRow, 7, 6},
      {{0x30, 1, 0, 1000000000000, 0, 0},
       Sgtin96Rule::CompanyPrefixTooLong,
       1000000000000,
       999999999999},
      {{0x30, 1, 0, 1, 10, 0}, Sgtin96Rule::ItemReferenceTooLong, 10, 9},
      {{0x30, 1, 6, 1000000, 0, 0}, Sgtin96Rule::CompanyPrefixTooLong, 1000000, 999999},
      {{0x30, 1, 6, 0, 10000000, 0}, Sgtin96Rule::ItemReferenceTooLong, 10000000, 9999999},
  };
  for (const auto& c : cases) {
    const auto refusal = check(c.fields);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rule, c.rule);
    EXPECT_EQ(refusal->value, c.value);
    EXPECT_EQ(refusal->maximum, c.maximum);
  }
  // Both outer partitions filled to their limits, with the largest and the smallest filter and
  // serial, must pass.
  EXPECT_FALSE(check({0x30, 7, 0, 999999999999, 9, kLastSerial}));
  EXPECT_FALSE(check({0x30, 0, 6, 999999, 9999999, 0}));
}

TEST(Tds, SchemesByHeader) {
  EXPECT_EQ(schemeName(0x30), "SGTIN-96");
  EXPECT_EQ(schemeName(0x31), "SSCC-96");
  EXPECT_EQ(schemeName(0x36), "SGTIN-198");
  EXPECT_EQ(schemeName(0x35), "GID-96");
  // A header without a scheme gives an empty name and no refusal, so callers must test for it.
  EXPECT_EQ(schemeName(0x00), "");
  EXPECT_EQ(schemeName(0xFF), "");
}

// Each GS1 input refused with its rule and the text it is about.
TEST(Tds, RefusedInputsNameRuleAndText) {
  struct Case {
    const char* name;
    // Returns nothing: the parsed value is dropped, since each of these calls has to end in a
    // refusal.
    void (*parse)();
    Sgtin96Rule rule;
    const char* text;
  };
  // Where the URI has a sound shape and a bad serial, the text is the serial alone and the rule is
  // the same one parseSerial gives. Other faults in a URI name the whole of it.
  const Case cases[] = {
      {"filter 8", [] { parseFilter("8"); }, Sgtin96Rule::FilterOutOfRange, "8"},
      {"filter empty", [] { parseFilter(""); }, Sgtin96Rule::FilterOutOfRange, ""},
      {"filter 01", [] { parseFilter("01"); }, Sgtin96Rule::FilterOutOfRange, "01"},
      {"L 5", [] { parseCompanyDigits("5"); }, Sgtin96Rule::CompanyDigitsOutOfRange, "5"},
      {"L 13", [] { parseCompanyDigits("13"); }, Sgtin96Rule::CompanyDigitsOutOfRange, "13"},
      {"serial leading zero", [] { parseSerial("01"); }, Sgtin96Rule::SerialNotDecimal, "01"},
      {"serial sign", [] { parseSerial("+1"); }, Sgtin96Rule::SerialNotDecimal, "+1"},
      {"serial empty", [] { parseSerial(""); }, Sgtin96Rule::SerialNotDecimal, ""},
      {"serial past last", [] { parseSerial("274877906944"); }, Sgtin96Rule::SerialOutOfRange,
       "274877906944"},
      {"serial 20 digits", [] { parseSerial("99999999999999999999"); },
       Sgtin96Rule::SerialOutOfRange, "99999999999999999999"},
      {"GTIN check digit", [] { fromGtin("80614141123457", 7, 1, 0); }, Sgtin96Rule::GtinCheckDigit,
       "80614141123457"},
      {"GTIN letters", [] { fromGtin("8061414112345x", 7, 1, 0); }, Sgtin96Rule::GtinNotDigits,
       "8061414112345x"},
      {"GTIN-11", [] { fromGtin("06141411234", 7, 1, 0); }, Sgtin96Rule::GtinLength, "06141411234"},
      {"GTIN-15", [] { fromGtin("080614141123458", 7, 1, 0); }, Sgtin96Rule::GtinLength,
       "080614141123458"},
      {"URI of another scheme", [] { fromUri("urn:epc:id:sscc:0614141.1234567890", 1); },
       Sgtin96Rule::UriNotSgtin, "urn:epc:id:sscc:0614141.1234567890"},
      {"URI upper case", [] { fromUri("URN:EPC:ID:SGTIN:0614141.812345.6789", 1); },
       Sgtin96Rule::UriNotSgtin, "URN:EPC:ID:SGTIN:0614141.812345.6789"},
      {"URI 12 digits", [] { fromUri("urn:epc:id:sgtin:0614141.81234.6789", 1); },
       Sgtin96Rule::UriMalformed, "urn:epc:id:sgtin:0614141.81234.6789"},
      {"URI company 5 digits", [] { fromUri("urn:epc:id:sgtin:06141.81234567.6789", 1); },
       Sgtin96Rule::UriMalformed, "urn:epc:id:sgtin:06141.81234567.6789"},
      {"URI no serial", [] { fromUri("urn:epc:id:sgtin:0614141.812345", 1); },
       Sgtin96Rule::UriMalformed, "urn:epc:id:sgtin:0614141.812345"},
      {"URI letter", [] { fromUri("urn:epc:id:sgtin:0614141.81234x.6789", 1); },
       Sgtin96Rule::UriMalformed, "urn:epc:id:sgtin:0614141.81234x.6789"},
      {"URI serial zero-padded", [] { fromUri("urn:epc:id:sgtin:0614141.812345.06789", 1); },
       Sgtin96Rule::SerialNotDecimal, "06789"},
      {"URI serial alphanumeric", [] { fromUri("urn:epc:id:sgtin:0614141.812345.A1", 1); },
       Sgtin96Rule::SerialNotDecimal, "A1"},
      {"tag URI filter 8", [] { fromUri("urn:epc:tag:sgtin-96:8.0614141.812345.6789", 1); },
       Sgtin96Rule::UriMalformed, "urn:epc:tag:sgtin-96:8.0614141.812345.6789"},
      {"tag URI of SGTIN-198", [] { fromUri("urn:epc:tag:sgtin-198:3.0614141.812345.6789", 1); },
       Sgtin96Rule::UriNotSgtin, "urn:epc:tag:sgtin-198:3.0614141.812345.6789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::expectRefusal(c.parse, c.rule, c.text);
  }
}

TEST(Tds, RefusalDetailsCarryTheNumbers) {
  // The last argument is a number that depends on the rule: here the check digit found, 7, further
  // down the place of the x and the length of the GTIN. The if keeps the details from being read
  // when there is no refusal to look at.
  if (const auto e = testing::expectRefusal([] { fromGtin("80614141123457", 7, 1, 0); },
                                            Sgtin96Rule::GtinCheckDigit, "80614141123457", 7)) {
    EXPECT_EQ(e->details().maximum, 8u);
  }
  if (const auto e = testing::expectRefusal([] { parseSerial("274877906944"); },
                                            Sgtin96Rule::SerialOutOfRange, "274877906944")) {
    EXPECT_EQ(e->details().maximum, kLastSerial);
  }
  // The place is counted from one: 30 characters stand before the x.
  testing::expectRefusal([] { fromUri("urn:epc:id:sgtin:0614141.81234x.6789", 1); },
                         Sgtin96Rule::UriMalformed, "urn:epc:id:sgtin:0614141.81234x.6789",
                         31);  // the 'x'
  testing::expectRefusal([] { fromGtin("06141411234", 7, 1, 0); }, Sgtin96Rule::GtinLength,
                         "06141411234", 11);
}

TEST(Tds, SerialBounds) {
  EXPECT_EQ(parseSerial("0"), 0u);
  EXPECT_EQ(parseSerial("274877906943"), kLastSerial);
  // Ties the constant to its number, 38 bits all set, so that the check above cannot pass with a
  // wrong limit.
  EXPECT_EQ(kLastSerial, 274877906943u);
}

TEST(Tds, CheckDigits) {
  EXPECT_EQ(checkDigit("8061414112345"), 8u);
  EXPECT_EQ(checkDigit("0001957099769"), 6u);  // the window's example UPC-A 019570997696
  EXPECT_EQ(checkDigit("9638507"), 4u);
  // Covers the sum 0, where ten minus the last digit would give 10.
  EXPECT_EQ(checkDigit("0000000000000"), 0u);
}

TEST(Tds, QuoteInputShortensLongTextsByCharacters) {
  EXPECT_EQ(quoteInput("abc"), "'abc'");
  // Must be longer than kShownCharacters, as must the 70 characters below, or nothing is cut and
  // the expected text does not appear.
  const std::string longText(100, 'F');
  EXPECT_EQ(quoteInput(longText),
            "'" + std::string(kShownCharacters, 'F') + "...' (100 characters)");
  // A cut never splits a UTF-8 sequence.
  std::string wide;
  // Each character takes two bytes, so 70 characters are 140 bytes and a count in bytes would
  // show.
  for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
  const std::string shown = quoteInput(wide);
  // Starts at 1 to pass the opening quote; kShownCharacters whole characters are twice as many
  // bytes.
  EXPECT_EQ(shown.substr(1, kShownCharacters * 2), wide.substr(0, kShownCharacters * 2));
  EXPECT_NE(shown.find("(70 characters)"), std::string::npos);
  EXPECT_EQ(characterCount(wide), 70u);
}

}  // namespace
}  // namespace orvanel::tds
