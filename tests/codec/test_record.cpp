// The codec's record of any EPC: what a tag holds is written back as it was read, every text is
// bounded however long it is, each scheme's filter is as wide as TDS makes it, the Digital Link
// stems taken are those that read back, and the library's own SGTIN-96 road reads and writes what
// the record does.
#include "codec/tds/epc_internal.h"
#include "codec/tds/record.h"
#include "tests/codec/bit_text.h"

#include <gtest/gtest.h>
#include <orvanel/epc.hpp>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvanel::tds {
namespace {

// An Epc of SGTIN-96 reads its hex and writes its forms by a road of its own, straight from its
// bits (codec/api/epc.cpp); the codec's record of the same hex holds it to the TDT definition:
// every form that road writes, every field and the filter, over random bits of every partition,
// in either case of hex, and the same refusals.
TEST(Record, Sgtin96sOwnRoadReadsAndWritesWhatTheRecordDoes) {
  constexpr Form kForms[] = {Form::Hex,    Form::Bits,          Form::TagUri,     Form::PureUri,
                             Form::RawUri, Form::ElementString, Form::DigitalLink};
  std::mt19937_64 rng(96);
  std::size_t read = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t high = (rng() & 0x00FFFFFFFFFFFFFF) | std::uint64_t{0x30} << 56;
    char text[25];
    std::snprintf(text, sizeof text, i % 2 ? "%016llX%08llX" : "%016llx%08llx",
                  static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(rng() & 0xFFFFFFFF));
    SCOPED_TRACE(text);
    const auto epc = orvanel::Epc::read(text);
    Record record;
    const auto refused = readRecord(text, {}, record);
    ASSERT_EQ(bool(epc), !refused) << (refused ? describe(*refused) : describe(epc.refusal()));
    if (!epc) {
      EXPECT_EQ(describe(epc.refusal()), describe(*refused));
      continue;
    }
    ++read;
    for (const Form form : kForms) {
      EXPECT_EQ(*epc->to(form, "https://example.com/a/"),
                *writeForm(record, form, "https://example.com/a/"))
          << kFormNames[std::size_t(form)];
    }
    const auto fields = epc->fields();
    const FieldList expected = Fields(record);
    ASSERT_EQ(fields.size(), expected.size);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      EXPECT_EQ(fields[f].name, expected.items[f].name);
      EXPECT_EQ(fields[f].value, expected.items[f].value);
    }
    EXPECT_EQ(epc->filter(), record.filter());
  }
  EXPECT_GT(read, 5000U);  // the values of every partition that has a row, not refusals alone
}

std::string bitsOf(unsigned value, unsigned width) {
  std::string out;
  for (unsigned i = width; i-- > 0;) out += char('0' + ((value >> i) & 1));
  return out;
}

// TDS 2.x section 14.5.1: the AIs after a '+' EPC follow it in the order the tag holds them, and
// a value may use a longer encoding than needed. Read from the tag, those bits are its bits.
TEST(Record, APlusEpcWritesBackTheBitsItWasReadFrom) {
  const AiList list = {{"01", "80614141123458"}, {"21", "6789"}, {"10", "ABC"}, {"22", "X"}};
  ASSERT_NE(canonicalOrder(list), list);  // AI 22, a key qualifier, comes after AI 10
  const auto reordered = encodeText("SGTIN+", 3, list);
  ASSERT_TRUE(reordered);
  // SGTIN+ with serial "123" in 7-bit ASCII (indicator 4), where an integer is shorter.
  std::string longer = "11110111" + bitsOf(0, 4);
  for (char d : std::string("80614141123458")) longer += bitsOf(unsigned(d - '0'), 4);
  longer += bitsOf(4, 3) + bitsOf(3, 5);
  for (char c : std::string("123")) longer += bitsOf(unsigned(c), 7);
  longer.resize((longer.size() + 15) / 16 * 16, '0');
  for (const std::string& bits : {*reordered, longer}) {
    const std::string hex = bitsToHex(bits);
    for (const std::string& text :
         {hex, bits, "urn:epc:raw:" + std::to_string(bits.size()) + ".x" + hex, hex + "0000"}) {
      SCOPED_TRACE(text);
      const auto epc = readRecord(text);
      ASSERT_TRUE(epc) << int(epc.refusal().kind);
      EXPECT_EQ(*writeForm(*epc, Form::Hex), hex);
      EXPECT_EQ(*writeForm(*epc, Form::Bits), bits);
    }
  }
  // The same AIs as text are put in the order the GS1 forms write them, then encoded.
  ReadOptions plus;
  plus.scheme = "SGTIN+";
  const auto fromText = readRecord("(01)80614141123458(21)6789(10)ABC(22)X", plus);
  ASSERT_TRUE(fromText);
  EXPECT_EQ(*writeForm(*fromText, Form::Hex),
            bitsToHex(*encodeText("SGTIN+", 0, canonicalOrder(list))));
}

// TDS 1.13 section 14.5 (each scheme's coding table): a 3-bit filter, but USDOD-96's 4 bits,
// ADI-var's 6 and GID-96's none; TDS 2.x section 14.5: 3 bits for every '+' scheme.
TEST(Record, EachSchemesFilterIsAsWideAsItsCodingTable) {
  for (const Scheme* s : schemes()) {
    const std::optional<unsigned> expected = s->name == "GID-96"     ? std::nullopt
                                             : s->name == "USDOD-96" ? std::optional(15u)
                                             : s->name == "ADI-var"  ? std::optional(63u)
                                                                     : std::optional(7u);
    EXPECT_EQ(maxFilter(s->name), expected) << s->name;
  }
  for (std::string_view name : plusSchemeNames()) EXPECT_EQ(maxFilter(name), 7u) << name;
  EXPECT_EQ(maxFilter("SGTIN-97"), std::nullopt);
  EXPECT_EQ(maxFilterOfAnyScheme(), 63u);
}

// No text, however long, is read past the storage the codec keeps: every form at 100,000
// characters is refused (under AddressSanitizer, without a report), and every value field of
// every text form at the greatest length the others allow.
TEST(Record, EveryFormOfAnyLengthIsBounded) {
  const std::string many(100000, 'A'), digits(100000, '7'), bits(100000, '1');
  const std::vector<std::string> texts = {
      "30" + digits,
      bits,
      "urn:epc:tag:sgtin-198:3.0614141.812345." + many,
      "urn:epc:id:sgtin:0614141.812345." + many,
      "urn:epc:id:adi:W81X9C." + many + "." + many,
      "urn:epc:tag:adi-var:3.W81X9C.." + std::string(100000, '%'),
      "urn:epc:raw:96." + digits,
      "urn:epc:raw:512.x" + std::string(128, 'F'),
      "urn:epc:raw:" + digits + ".x30",
      "(01)80614141123458(21)" + many,
      "(01)" + digits,
      "https://id.gs1.org/01/80614141123458/21/" + many,
      "https://" + many + "/01/80614141123458",
      R"({"01":"80614141123458","21":")" + many + "\"}",
      "gtin=80614141123458;serial=" + many,
      "F7" + digits,
      "F7" + std::string(100000, 'F'),
  };
  for (const std::string& text : texts) {
    for (const int length : {-1, 7}) {
      ReadOptions options;
      options.companyPrefixLength = length;
      const auto epc = readRecord(text, options);
      EXPECT_FALSE(epc) << text.substr(0, 40);
    }
  }
}

TEST(Record, DigitalLinkStemsTakenAreThoseThatReadBack) {
  const AiList list = {{"01", "80614141123458"}, {"21", "6789"}};
  for (std::string_view stem :
       {"https://id.gs1.org", "http://a.com:8080", "HTTPS://A.example/p/q%2F/",
        "https://a-b.c_d~e/", "https://x/01/80614141123458", "https://x/01/1/21/2",
        "https://x/414/1/254"}) {
    SCOPED_TRACE(stem);
    ASSERT_EQ(checkDigitalLinkStem(stem), std::nullopt);
    const auto link = writeDigitalLink(list, stem);
    ASSERT_TRUE(link);
    const auto back = parseDigitalLink(*link);
    ASSERT_TRUE(back) << *link;
    EXPECT_EQ(*back, list);
  }
  const struct {
    std::string_view stem;
    RefusalKind kind;
    std::size_t position;
  } kRefused[] = {
      {"ftp://a.com", RefusalKind::UnknownForm, 0},
      {"https://", RefusalKind::Malformed, 8},
      {"https://a.com?x", RefusalKind::Malformed, 13},
      {"https://a.com/#", RefusalKind::Malformed, 14},
      {"https://u@a.com", RefusalKind::Malformed, 9},
      {"https://a.com:", RefusalKind::Malformed, 14},
      {"https://a.com:99999", RefusalKind::Malformed, 14},
      {"https://a.com/%2", RefusalKind::Malformed, 14},
      {"https://a.com/\xC3\xA9", RefusalKind::Malformed, 14},
  };
  for (const auto& r : kRefused) {
    const auto refusal = checkDigitalLinkStem(r.stem);
    ASSERT_TRUE(refusal) << r.stem;
    EXPECT_EQ(refusal->kind, r.kind) << r.stem;
    EXPECT_EQ(refusal->position, r.position) << r.stem;
  }
  const std::string longest = "https://" + std::string(kMaxDigitalLinkStem - 8, 'a');
  EXPECT_EQ(checkDigitalLinkStem(longest), std::nullopt);
  EXPECT_EQ(checkDigitalLinkStem(longest + "a")->kind, RefusalKind::WrongLength);
}

// The EPC binary in a Digital Link (GS1 Digital Link URI: Compression Technical Standard for EPC
// binary strings 1.0.0): read from /eh and /ex on any host and path, liberally; written exactly.
TEST(Record, ReadsAndWritesTheEpcBinaryInADigitalLink) {
  struct Case {
    std::string_view link;
    std::string_view hex;  // the EPC read; empty: refused with `kind` at `position`
    RefusalKind kind = {};
    std::size_t position = 0;
  } const cases[] = {
      // The standard's two vectors.
      {"https://id.gs1.org/eh30164596f40c0e5cbe991a83", "30164596F40C0E5CBE991A83"},
      {"https://id.gs1.org/exMBZFlvQMDly-mRqD", "30164596F40C0E5CBE991A83"},
      // Upper-case hex, base64 padding, a host and path of its own, a query after it.
      {"https://id.gs1.org/eh30164596F40C0E5CBE991A83", "30164596F40C0E5CBE991A83"},
      {"https://id.gs1.org/exMBZFlvQMDly-mRqD==", "30164596F40C0E5CBE991A83"},
      {"http://example.com/r/eh30164596f40c0e5cbe991a83?x=1", "30164596F40C0E5CBE991A83"},
      // Zeros left out at the end: up to the numbered scheme's length, or to a 16-bit word.
      // Only padding may be left out: a numbered scheme's field cut short is refused.
      {"https://id.gs1.org/eh3074257bf7194e4", "", RefusalKind::WrongLength, 21},
      {"https://id.gs1.org/ehf7380614141123458046a14", "F7380614141123458046A140"},
      {"https://id.gs1.org/ehf73806x4", "", RefusalKind::NotHex, 27},
      // base64url's own 62nd and 63rd characters ('-' and '_'), not base64's '+' and '/'.
      {"https://id.gs1.org/exMHQle+cZTkAAABqF", "", RefusalKind::BadCharacter, 26},
      // Bits past the last whole byte are zeros: none is dropped unread.
      {"https://id.gs1.org/exMHQlTZAk_ecAABqMF", "", RefusalKind::NonZeroPadding, 37},
      {"https://id.gs1.org/exMBZ*", "", RefusalKind::BadCharacter, 24},
      {"https://id.gs1.org/ehff00", "", RefusalKind::UnknownHeader, 0},
      // Read as any Digital Link is: URI characters alone, and a host of them.
      {"https://\xC3\x84x.com/eh30164596f40c0e5cbe991a83", "", RefusalKind::Malformed, 8},
      {"https://id.gs1.org/eh3016 4596", "", RefusalKind::Malformed, 25},
      {"https://a%41.com/eh30164596f40c0e5cbe991a83", "", RefusalKind::Malformed, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const auto epc = readRecord(c.link);
    if (c.hex.empty()) {
      ASSERT_FALSE(epc);
      EXPECT_EQ(epc.refusal().kind, c.kind);
      EXPECT_EQ(epc.refusal().position, c.position);
      continue;
    }
    ASSERT_TRUE(epc) << int(epc.refusal().kind);
    EXPECT_EQ(*writeForm(*epc, Form::Hex), c.hex);
  }
  // A segment after an AI's digits is its value: a serial "ex1" is no EPC binary.
  EXPECT_EQ(detectForm("https://id.gs1.org/01/80614141123458/21/ex1"), Form::DigitalLink);
  EXPECT_EQ(detectForm("https://id.gs1.org/eh30"), Form::DigitalLinkHex);
  // Written for every kind of scheme, on the stem given, and read back the same.
  for (std::string_view text :
       {"3074257BF7194E4000001A85", "F7380614141123458046A140", "urn:epc:id:gid:952056.2718.1414",
        "3A14257BF460720000000007AE7F8"}) {
    const auto epc = readRecord(text);
    ASSERT_TRUE(epc) << text;
    for (const Form form : {Form::DigitalLinkHex, Form::DigitalLinkBase64}) {
      const auto link = writeForm(*epc, form, "https://example.com/r/");
      ASSERT_TRUE(link) << text;
      EXPECT_TRUE(link->starts_with(form == Form::DigitalLinkHex ? "https://example.com/r/eh"
                                                                 : "https://example.com/r/ex"))
          << *link;
      EXPECT_EQ(detectForm(*link), form) << *link;
      const auto back = readRecord(*link);
      ASSERT_TRUE(back) << *link;
      EXPECT_EQ(*writeForm(*back, Form::Hex), *writeForm(*epc, Form::Hex)) << *link;
    }
  }
  EXPECT_EQ(*writeForm(*readRecord("3074257BF7194E4000001A85"), Form::DigitalLinkBase64),
            "https://id.gs1.org/exMHQle_cZTkAAABqF");
}

// Every '++' scheme (TDS 2.3 section 14.5.16), made from a Digital Link on a host of its own, is
// written in every form its '+' twin has and read back the same from each that carries the
// hostname (the bits, its own Digital Link, its bare identifier); the element string and AI JSON
// carry none, and read as a '++' scheme are refused for it.
TEST(Record, EveryPlusPlusSchemeKeepsItsHostThroughEveryForm) {
  const std::pair<std::string_view, std::string_view> twins[] = {
      {"SGTIN++", "/01/80614141123458/21/6789"},
      {"DSGTIN++", "/01/80614141123458/21/6789?17=251231"},
      {"ITIP++", "/8006/095211411234540102/21/rif981"},
      {"SSCC++", "/00/106141411234567897"},
      {"SGLN++", "/414/0614141123452/254/5678"},
      {"GRAI++", "/8003/00614141123452ABC"},
      {"GIAI++", "/8004/0614141ABC"},
      {"GDTI++", "/253/0614141123452ABC"},
      {"GSRN++", "/8018/061414112345678902"},
      {"GSRNP++", "/8017/061414112345678902"},
      {"SGCN++", "/255/06141411234521"},
      {"CPI++", "/8010/0614141ABC/8011/1"},
  };
  for (const auto& [scheme, path] : twins) {
    SCOPED_TRACE(scheme);
    ReadOptions as;
    as.scheme = scheme;
    as.companyPrefixLength = 7;
    const std::string link = "https://shop.example.co.uk" + std::string(path);
    const auto epc = readRecord(link, as);
    ASSERT_TRUE(epc) << int(epc.refusal().kind) << " " << epc.refusal().field;
    ASSERT_EQ(epc->schemeName(), scheme);
    EXPECT_EQ(epc->plusEpc().host, "shop.example.co.uk");
    EXPECT_EQ(*writeForm(*epc, Form::DigitalLink, "https://other.example"), link);
    const std::string hex = *writeForm(*epc, Form::Hex);
    for (std::size_t f = 0; f < kFormNames.size(); ++f) {
      const Form form = Form(f);
      const auto written = writeForm(*epc, form);
      if (form == Form::TagUri) {
        EXPECT_FALSE(written);
        continue;
      }
      ASSERT_TRUE(written) << kFormNames[f];
      const auto back = readRecord(*written, as);
      const bool carriesHost =
          form != Form::ElementString && form != Form::AiJson && form != Form::PureUri;
      if (!carriesHost) {
        ASSERT_FALSE(back) << *written;
        // (A pure identity URI lacks DSGTIN+'s date besides, which is refused first.)
        if (form != Form::PureUri) {
          EXPECT_EQ(back.refusal().field, "hostname") << *written;
        }
        continue;
      }
      ASSERT_TRUE(back) << *written << ": " << int(back.refusal().kind);
      EXPECT_EQ(*writeForm(*back, Form::Hex), hex) << *written;
    }
  }
}

// An EPC binary link may leave out the zeros of padding after its EPC's last field, and nothing
// more: for every numbered scheme of fixed length and every row of its partition table (EPCs of
// random bits, kept where they read), and for '+' EPCs, each count of padding zeros left out reads
// back the same EPC, and one digit of a field left out is refused.
TEST(Record, AnEpcBinaryLinkLeavesOutItsPaddingAndNothingMore) {
  const auto check = [](const Record& epc, std::size_t fieldBits) {
    const std::string link = *writeForm(epc, Form::DigitalLinkHex);
    const std::size_t at = link.find("/eh") + 3;
    const std::string hex = *writeForm(epc, Form::Hex);
    const std::size_t needed = (fieldBits + 3) / 4;
    ASSERT_EQ(link.size() - at, hex.size());
    for (std::size_t digits = hex.size(); digits >= needed; --digits) {
      const auto back = readRecord(link.substr(0, at + digits));
      ASSERT_TRUE(back) << link.substr(0, at + digits) << ": " << int(back.refusal().kind);
      EXPECT_EQ(*writeForm(*back, Form::Hex), hex) << digits;
    }
    EXPECT_FALSE(readRecord(link.substr(0, at + needed - 1))) << link << " less a field's digit";
  };
  std::mt19937_64 random(29);
  for (const Scheme* s : schemes()) {
    if (s->bits == 0 || s->deprecated) continue;  // -var: no fixed end
    const std::size_t rows = s->level(Level::Binary).options.size();
    std::set<int> seen;
    for (int attempt = -1; attempt < 20000 && seen.size() < rows; ++attempt) {
      BitString bits;
      bits.size = s->bits;
      for (auto& byte : bits.bytes) byte = std::uint8_t(random());
      bits.bytes[0] = std::uint8_t(s->header);
      // Fewer bits set past a random place, so that character fields end within theirs.
      const std::size_t keep = 8 + random() % (s->bits - 8);
      for (std::size_t i = keep; i < bits.bytes.size() * 8; ++i) {
        bits.bytes[i / 8] &= std::uint8_t(~(0x80u >> (i % 8)));
      }
      // USDOD-96's CAGE code is of characters random bits seldom make: its vector first.
      const auto epc =
          readRecord(attempt < 0 ? std::string("2FF325331393453000000001") : toHex(bits));
      if (!epc || epc->schemeName() != s->name) continue;
      int index = 0;
      numbered::Slots slots(*s);
      numbered::fromEpc(epc->numbered(), slots);
      if (numbered::findOption(epc->numbered(), slots, index) || !seen.insert(index).second) {
        continue;
      }
      SCOPED_TRACE(std::string(s->name) + " row " + std::to_string(index));
      check(*epc, s->bits);
    }
    EXPECT_EQ(seen.size(), rows) << s->name;
  }
  const std::pair<const char*, const char*> plus[] = {
      {"(01)80614141123458(21)6789", "SGTIN+"},
      {"(00)106141412345678908", "SSCC+"},
      {"(8004)0614141ABC", "GIAI+"},
      {"(01)09506000134352(21)A1-B2(17)251231", "DSGTIN+"},
      {"(01)09506000134352(21)A1-B2(17)251231(10)LOT", "SGTIN+"},
  };
  for (const auto& [text, scheme] : plus) {
    ReadOptions options;
    options.scheme = scheme;
    const auto epc = readRecord(text, options);
    ASSERT_TRUE(epc) << text;
    SCOPED_TRACE(text);
    check(*epc, epc->plusEpc().bitLength);
  }
}

// Bits of another encoder may hold a '+' EPC's AIs in fewer bits than this codec writes them: a
// whole bank of them is read, and written back as read, while its AIs written anew would pass the
// bank and are refused for it.
TEST(Record, APlusEpcOfAWholeBankKeepsItsBits) {
  const std::string hex =
      "FA8021000000E140407C40404040F6404040404001000025303029514228A9468FE1640DA0AC8D6C3EC79606413C"
      "BB4C4BE3077B99652BD41A89556FC5A4";
  const auto epc = readRecord(hex);
  ASSERT_TRUE(epc) << int(epc.refusal().kind);
  EXPECT_EQ(epc->bits.size, kMaxEpcBits);
  EXPECT_FALSE(epc->plusEpc().canonical);
  EXPECT_EQ(*writeForm(*epc, Form::Hex), hex);
  ReadOptions giai;
  giai.scheme = "GIAI+";
  const auto anew = readRecord(*writeForm(*epc, Form::ElementString), giai);
  ASSERT_FALSE(anew);
  EXPECT_EQ(anew.refusal().kind, RefusalKind::WrongLength);
  EXPECT_GT(anew.refusal().length, kMaxEpcBits);
}

}  // namespace
}  // namespace orvanel::tds
