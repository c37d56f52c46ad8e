#include <orvanel/sgtin96.hpp>

#include "codec/sgtin96_layout.h"
#include "codec/tds/chars.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::tds {
namespace {

using namespace orvanel::sgtin96;
constexpr const auto& kPartitionDigits = kPartitionTable;

// The writers return the end of what they wrote and the string is built from the two pointers, so
// no terminating zero is needed. The buffer must have room for kLongestForm characters.
std::string form(char* (*write)(const Fields&, char*) noexcept, const Fields& f) {
  char buffer[kLongestForm];
  return {buffer, write(f, buffer)};
}

// The value of a call the codec must accept.
template <class T>
T accepted(Result<T> result) {
  // EXPECT and not ASSERT, because ASSERT works only in functions returning void. After a failure
  // the caller goes on with an empty T, which may cause further failures.
  EXPECT_TRUE(result) << "refused: kind " << int(result ? RefusalKind{} : result.refusal().kind);
  return result ? *result : T{};
}

// The refusal of a call the codec must refuse.
template <class T>
Refusal refused(Result<T> result) {
  // The refusal returned for an accepted call is only a filler. Even a case that expects
  // UnknownForm still fails, through the EXPECT here.
  EXPECT_FALSE(result) << "accepted";
  return result ? Refusal{RefusalKind::UnknownForm} : result.refusal();
}

std::string hexOf(const Fields& f) {
  char hex[kEpcHexDigits];
  EXPECT_TRUE(writeHex(f, hex));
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

// The item reference takes the indicator digit: 10614141007346 is 1, 0614141, 00734 and check
// digit 6, which gives 100734.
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
    const Fields f = accepted(fromGtin(v.gtin, v.companyDigits, v.filter, v.serial));
    // check returns the refusal, if there is one, so false means the fields are valid.
    EXPECT_FALSE(check(f));
    if (*v.hex) {
      EXPECT_EQ(hexOf(f), v.hex);
    }
    EXPECT_EQ(form(writePureIdentityUri, f), v.pureIdentity);
    EXPECT_EQ(form(writeTagUri, f), v.tag);
    EXPECT_EQ(form(writeGtin14, f), v.gtin);
    // The pure identity has no filter, so the argument supplies it.
    EXPECT_EQ(accepted(fromUri(v.pureIdentity, v.filter)), f);
    bool hasFilter = false;
    // The argument 0 differs from the filter in each row, so equality shows that the filter of the
    // tag URI wins; hasFilter reports that there was one.
    EXPECT_EQ(accepted(fromUri(v.tag, 0, &hasFilter)), f);
    EXPECT_TRUE(hasFilter);
  }
}

TEST(Tds, EveryPartitionPadsToItsDigitCounts) {
  // The same GTIN split at each company prefix length: its indicator digit 1
  // leads the item reference.
  for (unsigned l = kFewestCompanyDigits; l <= kMostCompanyDigits; ++l) {
    SCOPED_TRACE(l);
    // A GTIN-14 without its check digit has 13 digits, shared by company prefix and item
    // reference. For l = 7 that leaves k = 6, in partition 5.
    const unsigned k = 13 - l;
    const Fields f = accepted(fromGtin("10000000000007", l, 0, 0));
    EXPECT_EQ(f.partition, 12 - l);
    EXPECT_EQ(kPartitionDigits[f.partition].itemDigits, k);
    EXPECT_EQ(f.company, 0u);
    // The company value is 0, so its l digits come entirely from the padding for the partition.
    EXPECT_EQ(form(writeCompanyPrefix, f), std::string(l, '0'));
    EXPECT_EQ(form(writeItemReference, f), "1" + std::string(k - 1, '0'));
    EXPECT_EQ(form(writeGtin14, f), "10000000000007");
  }
}

TEST(Tds, ShorterGtinsArePaddedToFourteen) {
  const Fields gtin14 = accepted(fromGtin("00614141123452", 7, 1, 5));
  EXPECT_EQ(accepted(fromGtin("0614141123452", 7, 1, 5)), gtin14);
  EXPECT_EQ(accepted(fromGtin("614141123452", 7, 1, 5)), gtin14);
  // With six company digits the padded number splits into indicator 0, company 000009, item digits
  // 638507 and check digit 4, so a significant digit lies in the prefix.
  EXPECT_EQ(form(writeGtin14, accepted(fromGtin("96385074", 6, 1, 0))), "00000096385074");
}

TEST(Tds, CheckNamesWhatTdsForbids) {
  struct Case {
    Fields fields;
    RefusalKind kind;
    const char* field;
    const char* detail;
    std::uint64_t maximum;
  };
  // The fields are header, filter, partition, company, item and serial. Partition 0 allows 12
  // company digits and 1 item digit, partition 6 allows 6 and 7, and each value is one past its
  // limit.
  const Case cases[] = {
      {{0x31, 1, 5, 1, 1, 1}, RefusalKind::UnknownHeader, "", "31", 0},
      {{0x30, 1, 7, 0, 0, 0}, RefusalKind::NoPartitionRow, "partition", "", 7},
      {{0x30, 1, 0, 1000000000000, 0, 0},
       RefusalKind::OutOfRange,
       "gs1companyprefix",
       "1000000000000",
       999999999999},
      {{0x30, 1, 0, 1, 10, 0}, RefusalKind::OutOfRange, "itemref", "10", 9},
      {{0x30, 1, 6, 1000000, 0, 0}, RefusalKind::OutOfRange, "gs1companyprefix", "1000000", 999999},
      {{0x30, 1, 6, 0, 10000000, 0}, RefusalKind::OutOfRange, "itemref", "10000000", 9999999},
  };
  for (const auto& c : cases) {
    const auto refusal = check(c.fields);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, c.kind);
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->detail, c.detail);
    EXPECT_EQ(refusal->maximum, c.maximum);
  }
  // The largest values of both outer partitions must pass, so the limits themselves are included.
  EXPECT_FALSE(check({0x30, 7, 0, 999999999999, 9, kLastSerial}));
  EXPECT_FALSE(check({0x30, 0, 6, 999999, 9999999, 0}));
}

// Each GS1 input refused with its kind, field and the text it is about.
TEST(Tds, RefusedInputsNameKindFieldAndText) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this one pointer type, so parsers with different results
    // fit in one table.
    Refusal (*parse)();
    RefusalKind kind;
    const char* field;
    // The whole URI if its shape is wrong, but just the serial if that part is at fault, as with
    // 06789.
    const char* text;
  };
  using K = RefusalKind;
  // The 20-digit serial is too large for 64 bits and must be found out of range without wrapping
  // around. The URI with a five-digit company has the right 13 digits in total, so the length of
  // the prefix must be checked too. A filter of 8 is out of range alone, but makes a tag URI
  // malformed.
  const Case cases[] = {
      {"filter 8", [] { return refused(parseFilter("8")); }, K::OutOfRange, "filter", "8"},
      {"filter empty", [] { return refused(parseFilter("")); }, K::OutOfRange, "filter", ""},
      {"filter 01", [] { return refused(parseFilter("01")); }, K::OutOfRange, "filter", "01"},
      {"L 5", [] { return refused(parseCompanyDigits("5")); }, K::OutOfRange, "companyPrefixLength",
       "5"},
      {"L 13", [] { return refused(parseCompanyDigits("13")); }, K::OutOfRange,
       "companyPrefixLength", "13"},
      {"serial leading zero", [] { return refused(parseSerial("01")); }, K::BadCharacter, "serial",
       "01"},
      {"serial sign", [] { return refused(parseSerial("+1")); }, K::BadCharacter, "serial", "+1"},
      {"serial empty", [] { return refused(parseSerial("")); }, K::BadCharacter, "serial", ""},
      {"serial past last", [] { return refused(parseSerial("274877906944")); }, K::OutOfRange,
       "serial", "274877906944"},
      {"serial 20 digits", [] { return refused(parseSerial("99999999999999999999")); },
       K::OutOfRange, "serial", "99999999999999999999"},
      {"GTIN check digit", [] { return refused(fromGtin("80614141123457", 7, 1, 0)); },
       K::BadCheckDigit, "gtin", "80614141123457"},
      {"GTIN letters", [] { return refused(fromGtin("8061414112345x", 7, 1, 0)); }, K::BadCharacter,
       "gtin", "8061414112345x"},
      {"GTIN-11", [] { return refused(fromGtin("06141411234", 7, 1, 0)); }, K::WrongLength, "gtin",
       "06141411234"},
      {"GTIN-15", [] { return refused(fromGtin("080614141123458", 7, 1, 0)); }, K::WrongLength,
       "gtin", "080614141123458"},
      {"URI of another scheme",
       [] { return refused(fromUri("urn:epc:id:sscc:0614141.1234567890", 1)); }, K::UnknownForm, "",
       "urn:epc:id:sscc:0614141.1234567890"},
      {"URI upper case", [] { return refused(fromUri("URN:EPC:ID:SGTIN:0614141.812345.6789", 1)); },
       K::UnknownForm, "", "URN:EPC:ID:SGTIN:0614141.812345.6789"},
      {"URI 12 digits", [] { return refused(fromUri("urn:epc:id:sgtin:0614141.81234.6789", 1)); },
       K::Malformed, "", "urn:epc:id:sgtin:0614141.81234.6789"},
      {"URI company 5 digits",
       [] { return refused(fromUri("urn:epc:id:sgtin:06141.81234567.6789", 1)); }, K::Malformed, "",
       "urn:epc:id:sgtin:06141.81234567.6789"},
      {"URI no serial", [] { return refused(fromUri("urn:epc:id:sgtin:0614141.812345", 1)); },
       K::Malformed, "", "urn:epc:id:sgtin:0614141.812345"},
      {"URI letter", [] { return refused(fromUri("urn:epc:id:sgtin:0614141.81234x.6789", 1)); },
       K::Malformed, "", "urn:epc:id:sgtin:0614141.81234x.6789"},
      {"URI serial zero-padded",
       [] { return refused(fromUri("urn:epc:id:sgtin:0614141.812345.06789", 1)); }, K::BadCharacter,
       "serial", "06789"},
      {"URI serial alphanumeric",
       [] { return refused(fromUri("urn:epc:id:sgtin:0614141.812345.A1", 1)); }, K::BadCharacter,
       "serial", "A1"},
      {"tag URI filter 8",
       [] { return refused(fromUri("urn:epc:tag:sgtin-96:8.0614141.812345.6789", 1)); },
       K::Malformed, "", "urn:epc:tag:sgtin-96:8.0614141.812345.6789"},
      {"tag URI of SGTIN-198",
       [] { return refused(fromUri("urn:epc:tag:sgtin-198:3.0614141.812345.6789", 1)); },
       K::UnknownForm, "", "urn:epc:tag:sgtin-198:3.0614141.812345.6789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal r = c.parse();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.detail, c.text);
  }
}

TEST(Tds, RefusalDetailsCarryTheNumbers) {
  EXPECT_EQ(refused(fromGtin("80614141123457", 7, 1, 0)).maximum, 8u);
  EXPECT_EQ(refused(parseSerial("274877906944")).maximum, kLastSerial);
  // Counted from zero: 17 characters up to the scheme's colon, 8 for the company and its dot, then
  // five digits before the x.
  EXPECT_EQ(refused(fromUri("urn:epc:id:sgtin:0614141.81234x.6789", 1)).position, 30u);  // the 'x'
  EXPECT_EQ(refused(fromGtin("06141411234", 7, 1, 0)).length, 11u);
}

TEST(Tds, SerialBounds) {
  EXPECT_EQ(accepted(parseSerial("0")), 0u);
  EXPECT_EQ(accepted(parseSerial("274877906943")), kLastSerial);
  // Fixes the constant itself at 2 to the power 38 less 1, since the line above would follow a
  // wrong constant.
  EXPECT_EQ(kLastSerial, 274877906943u);
}

TEST(Tds, CheckDigits) {
  EXPECT_EQ(checkDigit("8061414112345"), 8u);
  EXPECT_EQ(checkDigit("0001957099769"), 6u);  // the window's example UPC-A 019570997696
  // Weights 3 and 1 alternate from the right: 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, and 4 more reach
  // 90.
  EXPECT_EQ(checkDigit("9638507"), 4u);
  // A sum that is already a multiple of ten must give 0, not 10.
  EXPECT_EQ(checkDigit("0000000000000"), 0u);
}

}  // namespace
}  // namespace orvanel::tds
