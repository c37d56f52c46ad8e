// GS1's GCP length table (codec/tds/gcp.h): both published forms read to the
// same table, the longest prefix decides, every broken entry or text is
// refused where it is, and the compact form reads back or is refused.
#include "codec/tds/gcp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvanel::tds {
namespace {

// Nested prefixes: 06141 fixes 9-digit GCPs except inside 0614141 (7 digits);
// 977 (ISSN) and 20 (restricted circulation) hold none.
constexpr std::string_view kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- GS1 GCP length table -->
<GCPPrefixFormatList xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" date="2025-11-03T10:00:00Z">
  <entry prefix="0614141" gcpLength="7"/>
  <entry prefix='06141' gcpLength = '9' ></entry>
  <entry><prefix> 950 </prefix><gcpLength>7</gcpLength></entry>
  <entry gcpLength="9" prefix="9506"/>
  <entry prefix="977" gcpLength="0"/>
  <entry prefix="20" gcpLength="0"/>
  <entry prefix="5" gcpLength="8"/>
</GCPPrefixFormatList>
)";

constexpr std::string_view kJson = R"({"GCPPrefixFormatList": {
  "date": "2025-11-03T10:00:00Z", "note": {"skipped": [1, true, null, "x\"y"]},
  "entry": [
    {"prefix": "0614141", "gcpLength": 7}, {"prefix": "06141", "gcpLength": "9"},
    {"prefix": "950", "gcpLength": 7}, {"gcpLength": 9, "prefix": "9506"},
    {"prefix": "977", "gcpLength": 0}, {"prefix": "20", "gcpLength": 0},
    {"prefix": "5", "gcpLength": 8}]}}
)";

GcpTable parsed(std::string_view text) {
  auto table = parseGcpPrefixList(text);
  EXPECT_TRUE(table) << "refused, kind " << int(table.refusal().kind) << " at "
                     << table.refusal().position;
  return table ? *table : GcpTable();
}

struct Lookup {
  std::string_view digits;
  std::optional<unsigned> length;
};

const std::vector<Lookup> kLookups = {
    {"0614141123452", 7},             // the 7-digit entry inside 06141
    {"0614151234562", 9},             // only 06141 matches
    {"06141", 9},                     // the prefix itself
    {"0614", std::nullopt},           // shorter than every entry
    {"9506000000000", 9},             // 9506 inside 950
    {"9507000000000", 7},             //
    {"9771234567003", std::nullopt},  // listed as holding no GCP
    {"2012345678901", std::nullopt},  //
    {"5012345678900", 8},             // a one-digit prefix
    {"1234567890128", std::nullopt},  // not listed
    {"06141x1", 9},                   // the walk stops at a non-digit
    {"", std::nullopt},
};

TEST(GcpTable, BothFormsGiveTheSameTableAndTheLongestPrefixDecides) {
  const GcpTable xml = parsed(kXml), json = parsed(kJson);
  EXPECT_EQ(xml.date(), "2025-11-03T10:00:00Z");
  EXPECT_EQ(xml.size(), 7u);
  EXPECT_EQ(xml.entries(), json.entries());
  EXPECT_EQ(xml.date(), json.date());
  const GcpTable compact = *GcpTable::deserialise(xml.serialise());
  EXPECT_EQ(compact.entries(), xml.entries());
  for (const auto& [digits, length] : kLookups) {
    EXPECT_EQ(xml.lookup(digits), length) << digits;
    EXPECT_EQ(json.lookup(digits), length) << digits;
    EXPECT_EQ(compact.lookup(digits), length) << digits;
  }
}

TEST(GcpTable, SmallFormsReadToo) {
  // A byte-order mark, a one-entry list, a one-entry JSON list as the entry alone.
  EXPECT_EQ(parsed("\xEF\xBB\xBF<GCPPrefixFormatList date=\"2025-01-01\"><entry prefix=\"5\" "
                   "gcpLength=\"8\"/></GCPPrefixFormatList>")
                .size(),
            1u);
  const GcpTable one = parsed(
      R"({"GCPPrefixFormatList":{"entry":{"prefix":"0614141","gcpLength":"7"},"date":"2025-01-01"}})");
  EXPECT_EQ(one.lookup("0614141000007"), 7u);
  EXPECT_EQ(GcpTable::deserialise(GcpTable().serialise())->size(), 0u);
}

Refusal refusalOf(std::string_view text) {
  auto table = parseGcpPrefixList(text);
  EXPECT_FALSE(table) << text;
  return table ? Refusal{RefusalKind::UnknownHeader} : table.refusal();
}

std::string xmlWith(std::string_view entries) {
  return std::string(R"(<GCPPrefixFormatList date="2025-11-03">)") + std::string(entries) +
         "</GCPPrefixFormatList>";
}

TEST(GcpTable, RefusesBrokenTextsAndEntriesWhereTheyAre) {
  struct Case {
    std::string text;
    RefusalKind kind;
    std::string_view field;
    std::size_t position;
  };
  const std::string e = R"(<GCPPrefixFormatList date="2025-11-03">)";  // 39 bytes
  const std::vector<Case> cases = {
      {"", RefusalKind::UnknownForm, "GCP table", 0},
      {"  GCP", RefusalKind::UnknownForm, "GCP table", 2},
      {"<Other date=\"2025-11-03\"/>", RefusalKind::Malformed, "", 0},
      {e, RefusalKind::Malformed, "", 39},  // never closed
      {xmlWith("<entry prefix=\"1\" gcpLength=\"8\">"), RefusalKind::Malformed, "", 71},
      {xmlWith("<item prefix=\"1\" gcpLength=\"8\"/>"), RefusalKind::Malformed, "", 39},
      {xmlWith("<entry prefix=\"1\"/>"), RefusalKind::Malformed, "gcpLength", 39},
      {xmlWith("<entry prefix=\"1\" prefix=\"2\" gcpLength=\"8\"/>"), RefusalKind::Malformed, "",
       56},
      {xmlWith("<entry prefix=\"1\" gcpLength=\"8\"/>") + "<x/>", RefusalKind::Malformed, "", 94},
      {"<GCPPrefixFormatList/>", RefusalKind::Malformed, "date", 0},
      {"<GCPPrefixFormatList date=\"3 Nov 2025\"/>", RefusalKind::Malformed, "date", 27},
      {"<GCPPrefixFormatList date=\"2026-13-45\"/>", RefusalKind::Malformed, "date", 27},
      {"<GCPPrefixFormatList date=\"2025-02-29\"/>", RefusalKind::Malformed, "date", 27},
      {"<GCPPrefixFormatList date=\"2026-02-01\"></GCPPrefixFormatList>", RefusalKind::WrongLength,
       "entry", 0},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[]}})", RefusalKind::WrongLength,
       "entry", 0},
      {xmlWith("<entry prefix=\"78a9\" gcpLength=\"7\"/>"), RefusalKind::BadCharacter, "prefix",
       56},
      {xmlWith("<entry prefix=\"\xC3\xA9\" gcpLength=\"7\"/>"), RefusalKind::BadCharacter, "prefix",
       54},
      {xmlWith("<entry prefix=\"7891234567890\" gcpLength=\"12\"/>"), RefusalKind::WrongLength,
       "prefix", 54},
      {xmlWith("<entry prefix=\"\" gcpLength=\"7\"/>"), RefusalKind::WrongLength, "prefix", 54},
      {xmlWith("<entry prefix=\"1\" gcpLength=\"3\"/>"), RefusalKind::OutOfRange, "gcpLength", 54},
      {xmlWith("<entry prefix=\"1\" gcpLength=\"13\"/>"), RefusalKind::OutOfRange, "gcpLength", 54},
      {xmlWith("<entry prefix=\"1\" gcpLength=\"99999\"/>"), RefusalKind::OutOfRange, "gcpLength",
       54},
      {xmlWith("<entry prefix=\"06141410\" gcpLength=\"7\"/>"), RefusalKind::OutOfRange,
       "gcpLength", 54},
      {xmlWith("<entry prefix=\"1\" gcpLength=\"-7\"/>"), RefusalKind::BadCharacter, "gcpLength",
       68},
      {xmlWith(R"(<entry prefix="95" gcpLength="7"/><entry prefix="95" gcpLength="7"/>)"),
       RefusalKind::DuplicateEntry, "", 88},
      {xmlWith(
           R"(<entry prefix="0614141" gcpLength="7"/><entry prefix="06141412" gcpLength="8"/>)"),
       RefusalKind::ConflictingEntry, "0614141", 93},
      {"{}", RefusalKind::Malformed, "GCPPrefixFormatList", 0},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"1","gcpLength":8},]}})",
       RefusalKind::Malformed, "", 82},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":1,"gcpLength":8}]}})",
       RefusalKind::Malformed, "", 63},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"1","gcpLength":8.5}]}})",
       RefusalKind::BadCharacter, "gcpLength", 80},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03"}} x)", RefusalKind::Malformed, "", 46},
      // JSON by its rules (RFC 8259), and each member the table takes once.
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[]}, "GCPPrefixFormatList":{}})",
       RefusalKind::DuplicateEntry, "GCPPrefixFormatList", 58},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"1","prefix":"2"}]}})",
       RefusalKind::DuplicateEntry, "prefix", 68},
      {R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"1\x41"}]}})",
       RefusalKind::Malformed, "", 65},
      {"{\"GCPPrefixFormatList\":{\"date\":\"2025-11-03\",\"x\":\"\xFF\"}}", RefusalKind::Malformed,
       "", 49},
      {"{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}", RefusalKind::Malformed, "",
       36},
  };
  for (const auto& c : cases) {
    const Refusal r = refusalOf(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.field, c.field) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
  }
}

TEST(GcpTable, CompactFormRefusesWhatItDidNotWrite) {
  const std::string good = parsed(kXml).serialise();
  auto kindOf = [](const std::string& bytes) {
    auto table = GcpTable::deserialise(bytes);
    EXPECT_FALSE(table);
    return table ? RefusalKind::UnknownForm : table.refusal().kind;
  };
  for (std::size_t size : {std::size_t(0), std::size_t(23), std::size_t(24), good.size() - 1}) {
    EXPECT_EQ(kindOf(good.substr(0, size)), RefusalKind::WrongLength) << size;
  }
  EXPECT_EQ(kindOf(good + '\0'), RefusalKind::WrongLength);
  std::string bytes = good;
  bytes[0] = 'X';
  EXPECT_EQ(kindOf(bytes), RefusalKind::UnknownHeader);
  bytes = good;
  bytes[4] = 2;
  EXPECT_EQ(kindOf(bytes), RefusalKind::OutOfRange);
  // Any flipped bit after the header fails the checksum.
  for (std::size_t at = 24; at < good.size(); at += 7) {
    bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    EXPECT_EQ(kindOf(bytes), RefusalKind::BadCheckDigit) << at;
  }
  bytes = good;
  bytes[17] = static_cast<char>(bytes[17] ^ 1);
  EXPECT_EQ(kindOf(bytes), RefusalKind::BadCheckDigit);
}

}  // namespace
}  // namespace orvanel::tds
