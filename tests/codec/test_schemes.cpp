// The EPC schemes against the worked examples of GS1 EPC Tag Data Standard 1.13, Annex E.3
// ("Summary Examples of All EPC schemes", pages 149 to 151; GS1 Company Prefix 0614141 or 4012345,
// seven digits), then round trips of every partition row and the refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/tds/epc.h"
#include "codec/tds/tdt_schemes.h"

namespace orvanel::tds {

struct Example;
void PrintTo(const Example& e, std::ostream* os);
void PrintTo(const AiElement& e, std::ostream* os) { *os << "(" << e.ai << ")" << e.value; }
void PrintTo(const NumberedEpc& e, std::ostream* os) {
  *os << (e.scheme ? e.scheme->name : "no scheme");
  for (const auto& f : e.fields) *os << " [" << f << "]";
}

namespace {

// One tag written in its equivalent forms. The tests start from one form and expect another, so
// the members of a row must agree with each other.
struct Example {
  const char* scheme;
  const char* page;
  AiList ais;  // empty where the scheme has no GS1 key
  // Holds neither the filter nor the tag size: both SGTIN rows start with urn:epc:id:sgtin. Going
  // from this form back to a tag therefore needs options, while tagUri carries both.
  const char* pureUri;
  const char* tagUri;
  const char* hex;  // as the standard prints it: ceil(bits / 4) digits or whole 16-bit words
};

// Traced for the first row: after header 30 come the bits 011 101, filter 3 and partition 5. The
// next 24 bits are 614141, shown with seven digits as 0614141, then 20 bits give 812345 and the
// last 38 give 6789. The indicator digit 8 of the GTIN leads the item reference, and the check
// digit 8 is not stored but computed again for the element string.
const Example kAnnexE[] = {
    {"SGTIN-96",
     "p. 149",
     {{"01", "80614141123458"}, {"21", "6789"}},
     "urn:epc:id:sgtin:0614141.812345.6789",
     "urn:epc:tag:sgtin-96:3.0614141.812345.6789",
     "3074257BF7194E4000001A85"},
    {"SGTIN-198",
     "p. 149",
     {{"01", "70614141123451"}, {"21", "32a/b"}},
     "urn:epc:id:sgtin:0614141.712345.32a%2Fb",
     "urn:epc:tag:sgtin-198:3.0614141.712345.32a%2Fb",
     "3674257BF6B7A659B2C2BF100000000000000000000000000000"},
    {"SSCC-96",
     "p. 149",
     {{"00", "106141412345678908"}},
     "urn:epc:id:sscc:0614141.1234567890",
     "urn:epc:tag:sscc-96:3.0614141.1234567890",
     "3174257BF4499602D2000000"},
    {"SGLN-96",
     "p. 149",
     {{"414", "0614141123452"}, {"254", "5678"}},
     "urn:epc:id:sgln:0614141.12345.5678",
     "urn:epc:tag:sgln-96:3.0614141.12345.5678",
     "3274257BF46072000000162E"},
    {"SGLN-195",
     "p. 149",
     {{"414", "0614141123452"}, {"254", "32a/b"}},
     "urn:epc:id:sgln:0614141.12345.32a%2Fb",
     "urn:epc:tag:sgln-195:3.0614141.12345.32a%2Fb",
     "3974257BF46072CD9615F8800000000000000000000000000"},
    {"GRAI-96",
     "p. 149",
     {{"8003", "006141411234525678"}},
     "urn:epc:id:grai:0614141.12345.5678",
     "urn:epc:tag:grai-96:3.0614141.12345.5678",
     "3374257BF40C0E400000162E"},
    {"GRAI-170",
     "pp. 149-150",
     {{"8003", "0061414112345232a/b"}},
     "urn:epc:id:grai:0614141.12345.32a%2Fb",
     "urn:epc:tag:grai-170:3.0614141.12345.32a%2Fb",
     "3774257BF40C0E59B2C2BF100000000000000000000"},
    {"GIAI-96",
     "p. 150",
     {{"8004", "06141415678"}},
     "urn:epc:id:giai:0614141.5678",
     "urn:epc:tag:giai-96:3.0614141.5678",
     "3474257BF40000000000162E"},
    {"GIAI-202",
     "p. 150",
     {{"8004", "061414132a/b"}},
     "urn:epc:id:giai:0614141.32a%2Fb",
     "urn:epc:tag:giai-202:3.0614141.32a%2Fb",
     "3874257BF59B2C2BF10000000000000000000000000000000000"},
    {"GSRN-96",
     "p. 150",
     {{"8018", "061414112345678902"}},
     "urn:epc:id:gsrn:0614141.1234567890",
     "urn:epc:tag:gsrn-96:3.0614141.1234567890",
     "2D74257BF4499602D2000000"},
    {"GSRNP-96",
     "p. 150",
     {{"8017", "061414112345678902"}},
     "urn:epc:id:gsrnp:0614141.1234567890",
     "urn:epc:tag:gsrnp-96:3.0614141.1234567890",
     "2E74257BF4499602D2000000"},
    {"GDTI-96",
     "p. 150",
     {{"253", "06141411234525678"}},
     "urn:epc:id:gdti:0614141.12345.5678",
     "urn:epc:tag:gdti-96:3.0614141.12345.5678",
     "2C74257BF46072000000162E"},
    {"GDTI-174",
     "p. 150",
     {{"253", "4012345987652ABCDefgh012345678"}},
     "urn:epc:id:gdti:4012345.98765.ABCDefgh012345678",
     "urn:epc:tag:gdti-174:3.4012345.98765.ABCDefgh012345678",
     "3E74F4E4E7039B061438997367D0C18B266D1AB66EE0"},
    {"CPI-96",
     "p. 151",
     {{"8010", "061414198765"}, {"8011", "12345"}},
     "urn:epc:id:cpi:0614141.98765.12345",
     "urn:epc:tag:cpi-96:3.0614141.98765.12345",
     "3C74257BF400C0E680003039"},
    {"CPI-var",
     "p. 151",
     {{"8010", "06141415PQ7/Z43"}, {"8011", "12345"}},
     "urn:epc:id:cpi:0614141.5PQ7%2FZ43.12345",
     "urn:epc:tag:cpi-var:3.0614141.5PQ7%2FZ43.12345",
     "3D74257BF75411DEF6B4CC00000003039"},
    {"SGCN-96",
     "p. 151",
     {{"255", "401234567890104711"}},
     "urn:epc:id:sgcn:4012345.67890.04711",
     "urn:epc:tag:sgcn-96:3.4012345.67890.04711",
     "3F74F4E4E612640000019907"},
    {"GID-96",
     "p. 151",
     {},
     "urn:epc:id:gid:31415.271828.1414",
     "urn:epc:tag:gid-96:31415.271828.1414",
     "350007AB70425D4000000586"},
    {"USDOD-96",
     "p. 151",
     {},
     "urn:epc:id:usdod:CAGEY.5678",
     "urn:epc:tag:usdod-96:3.CAGEY.5678",
     "2F320434147455900000162E"},
    {"ADI-var",
     "p. 151",
     {},
     "urn:epc:id:adi:35962.PQ7VZ4.M37GXB92",
     "urn:epc:tag:adi-var:3.35962.PQ7VZ4.M37GXB92",
     "3B0E0CF5E76C9047759AD00373DC7602E7200"},
    {"ITIP-110",
     "p. 151",
     {{"8006", "040123451234560102"}, {"21", "981"}},
     "urn:epc:id:itip:4012345.012345.01.02.981",
     "urn:epc:tag:itip-110:0.4012345.012345.01.02.981",
     "4014F4E4E40C0E40820000000F54"},
    {"ITIP-212",
     "pp. 151-152",
     {{"8006", "040123451234560102"}, {"21", "mw133"}},
     "urn:epc:id:itip:4012345.012345.01.02.mw133",
     "urn:epc:tag:itip-212:0.4012345.012345.01.02.mw133",
     "4114F4E4E40C0E4082DBDD8B36600000000000000000000000000000"},
};

// The hex a tag stores: the printed digits, then zeros up to whole 16-bit words.
std::string wordPadded(std::string hex) {
  // Rounds the digit count up to a multiple of four: the 37 digits of ADI-var become (37 + 3) / 4
  // * 4 = 40, while 24 digits stay 24.
  hex.resize((hex.size() + 3) / 4 * 4, '0');
  return hex;
}

// Example is a type of the unnamed namespace, so its PrintTo has to stand here too for the lookup
// to find it.
void PrintTo(const Example& e, std::ostream* os) { *os << e.scheme << ", " << e.page; }

class AnnexE : public testing::TestWithParam<Example> {};

// Takes the printed hex through decodeHex and writes both URIs from the one Epc. The assertion on
// the result comes first, since the lines below dereference it.
TEST_P(AnnexE, BinaryDecodesToBothUris) {
  const Example& e = GetParam();
  auto epc = decodeHex(e.hex);
  ASSERT_TRUE(epc) << e.page << " refused: kind " << int(epc.refusal().kind) << " field "
                   << epc.refusal().field << " at " << epc.refusal().position;
  EXPECT_EQ(epc->scheme->name, e.scheme);
  EXPECT_EQ(*tagUri(*epc), e.tagUri) << e.page;
  EXPECT_EQ(*pureIdentityUri(*epc), e.pureUri) << e.page;
  // The same tag with zeros filled up to a 16-bit word must give an equal Epc, so the decoder has
  // to accept both digit counts of a scheme, such as 43 and 44 for GRAI-170.
  auto again = decodeHex(wordPadded(e.hex));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *epc);
}

// The opposite direction: the tag URI holds all that encode needs, so no options are passed.
TEST_P(AnnexE, TagUriEncodesToTheBinary) {
  const Example& e = GetParam();
  auto epc = parseUri(e.tagUri);
  ASSERT_TRUE(epc) << e.page << " refused: kind " << int(epc.refusal().kind) << " field "
                   << epc.refusal().field << " at " << epc.refusal().position;
  auto bits = encode(*epc);
  ASSERT_TRUE(bits) << int(bits.refusal().kind) << " " << bits.refusal().field;
  // toHex writes whole 16-bit words, hence the comparison with the padded form and not with the
  // digits as printed.
  EXPECT_EQ(toHex(*bits), wordPadded(e.hex)) << e.page;
  EXPECT_EQ(rawUri(*bits).substr(0, 12), "urn:epc:raw:");
  // Closes the loop through the raw URI, which parseUri must decode as a tag to the same Epc.
  EXPECT_EQ(*parseUri(rawUri(*bits)), *epc);
}

TEST_P(AnnexE, Gs1ElementStringBothWays) {
  const Example& e = GetParam();
  auto epc = decodeHex(e.hex);
  ASSERT_TRUE(epc);
  auto ais = aiList(*epc);
  // A scheme without a GS1 key must refuse the element string with UnknownForm; an empty list
  // would not pass. The rest of the test needs a list, so it ends here.
  if (e.ais.empty()) {  // no GS1 key: GID, USDOD, ADI
    ASSERT_FALSE(ais);
    EXPECT_EQ(ais.refusal().kind, RefusalKind::UnknownForm);
    return;
  }
  ASSERT_TRUE(ais) << int(ais.refusal().kind) << " " << ais.refusal().field;
  EXPECT_EQ(*ais, e.ais) << e.page;
  // An element string tells neither the filter nor where the company prefix ends. The filter is
  // taken from the decoded tag and the length is 7, which fits both 0614141 and 4012345; a row
  // with another prefix length would need its own value here.
  const std::string filter(epc->field("filter"));
  auto back = fromAiList(e.ais, {.scheme = e.scheme, .filter = filter, .companyPrefixLength = 7});
  ASSERT_TRUE(back) << int(back.refusal().kind) << " " << back.refusal().field << " "
                    << back.refusal().detail;
  EXPECT_EQ(*back, *epc);
}

INSTANTIATE_TEST_SUITE_P(Tds113, AnnexE, testing::ValuesIn(kAnnexE), [](const auto& info) {
  std::string name = info.param.scheme;
  // GoogleTest takes only letters, digits and underscores in a parameter name, so SGTIN-96 becomes
  // SGTIN_96. Names must also stay distinct, so a second row for the same scheme would need more
  // than this. The cast keeps isalnum defined for a negative char.
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The 21 schemes of the table above and GDTI-113 make 22.
TEST(Schemes, TwentyTwoWithDistinctHeaders) {
  EXPECT_EQ(schemes().size(), 22u);
  // Compares pointers, so if two schemes shared a header the lookup would return one of them and
  // the check would fail for the other.
  for (const Scheme* s : schemes()) EXPECT_EQ(schemeForHeader(s->header), s) << s->name;
  // The stored name is SGTIN-198, so the lookup has to ignore case.
  EXPECT_EQ(schemeNamed("sgtin-198")->header, 0x36u);
}

// TDS 1.13 section 14.5.7.2 (Table 14-22) and 14.3.6: the GDTI-113 serial is a Numeric String,
// its leading zeros kept behind a 1, where the TDT artefact has a plain integer. Annex E has no
// GDTI-113 example; these bits follow the table by hand.
TEST(Gdti113, SerialIsANumericString) {
  auto epc = parseUri("urn:epc:tag:gdti-113:3.0614141.12345.00678");
  ASSERT_TRUE(epc);
  // The serial 00678 is stored as the number 100678, hex 18946. The 113 bits leave 15 padding bits
  // in the last of eight words, and 18946 shifted left by 15 is C4A30000.
  EXPECT_EQ(toHex(*encode(*epc)), "3A74257BF460720000000000C4A30000");  // serial bits: 100678
  auto back = decodeHex("3A74257BF460720000000000C4A30000");
  ASSERT_TRUE(back);
  // The leading 1 is gone again and both zeros are back; read as a plain number the serial would
  // be lost as 678.
  EXPECT_EQ(back->field("serial"), "00678");
  // A pure identity URI naming no scheme goes to GDTI-174, not to the deprecated GDTI-113.
  EXPECT_EQ(parseUri("urn:epc:id:gdti:0614141.12345.00678")->scheme->name, "GDTI-174");
  // The artefact's reading, 678 as a plain integer, is no Numeric String.
  auto plain = decodeHex("3A74257BF46072000000000001530000");
  // The same shift by 15 turns 678, hex 2A6, into 1530000. The digits 678 do not begin with the
  // marking 1, so the tag must be refused and not read as some serial.
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.refusal().kind, RefusalKind::OutOfRange);
}

TEST(Forms, RawUriOfTheBitsAsTheyAre) {
  auto bits = encode(*parseUri("urn:epc:tag:sgtin-96:3.0614141.812345.6789"));
  ASSERT_TRUE(bits);
  EXPECT_EQ(rawUri(*bits), "urn:epc:raw:96.x3074257BF7194E4000001A85");
  auto gdti = encode(*parseUri("urn:epc:tag:gdti-113:3.0614141.12345.00678"));
  ASSERT_TRUE(gdti);
  // The raw URI stops at the digit that holds the last bit: 113 bits need 29 digits, where toHex
  // fills up to 32.
  EXPECT_EQ(rawUri(*gdti), "urn:epc:raw:113.x3A74257BF460720000000000C4A30");
}

// TDS 1.13 section 12.4: the decimal payload, and control fields before the length.
TEST(Forms, RawUriInEveryFormOfItsGrammar) {
  const NumberedEpc sgtin = *parseUri("urn:epc:tag:sgtin-96:3.0614141.812345.6789");
  for (const char* raw :
       {"urn:epc:raw:96.x3074257BF7194E4000001A85", "urn:epc:raw:96.14995692880814596164774009477",
        "urn:epc:raw:[att=x01][umi=1][xpc=x0004]:96.x3074257BF7194E4000001A85",
        "urn:epc:raw:[xpc=x0001]:96.14995692880814596164774009477"}) {
    auto epc = parseUri(raw);
    ASSERT_TRUE(epc) << raw << ": kind " << int(epc.refusal().kind);
    EXPECT_EQ(*epc, sgtin) << raw;
  }
  auto small = rawUriBits("urn:epc:raw:12.4095");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size, 12u);
  EXPECT_EQ(toHex(*small), "FFF0");
  // Its hex is upper case (12.4: UpperHexChar), and the bits no more than a bank holds.
  const struct {
    const char* raw;
    RefusalKind kind;
    std::size_t position;
  } refused[] = {
      {"urn:epc:raw:96.x3074257bf7194e4000001a85", RefusalKind::NotHex, 23},
      {"urn:epc:raw:96.x3074257BF7194E4000001A8f", RefusalKind::NotHex, 39},
      {"urn:epc:raw:512.x30", RefusalKind::WrongLength, 12},
  };
  for (const auto& r : refused) {
    const auto bits = rawUriBits(r.raw);
    ASSERT_FALSE(bits) << r.raw;
    EXPECT_EQ(bits.refusal().kind, r.kind) << r.raw;
    EXPECT_EQ(bits.refusal().position, r.position) << r.raw;
  }
}

TEST(Forms, AdiVarTextElementIdentifier) {
  auto epc = decodeHex("3B0E0CF5E76C9047759AD00373DC7602E7200");
  ASSERT_TRUE(epc);
  EXPECT_EQ(*bareIdentifier(*epc), "ADI CAG 35962/PNO PQ7VZ4/SEQ M37GXB92");
  // The text has no place for the filter, so the 3 of the tag is given as an option. No company
  // prefix length is needed here.
  auto back = parseBareIdentifier("ADI CAG 35962/PNO PQ7VZ4/SEQ M37GXB92", {.filter = "3"});
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *epc);
}

// The bare form writes the GTIN as one run of digits, so the split into 0614141 and 812345 depends
// on the length the caller passes.
TEST(Bare, IdentifiersTakeTheCompanyPrefixLengthFromTheCall) {
  auto epc = decodeHex("3074257BF7194E4000001A85");
  ASSERT_TRUE(epc);
  EXPECT_EQ(*bareIdentifier(*epc), "gtin=80614141123458;serial=6789");
  auto back = parseBareIdentifier("gtin=80614141123458;serial=6789",
                                  {.scheme = "SGTIN-96", .filter = "3", .companyPrefixLength = 7});
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *epc);
  // Without the length the codec must refuse and not guess a split.
  EXPECT_EQ(
      parseBareIdentifier("gtin=80614141123458;serial=6789", {.scheme = "SGTIN-96"}).refusal().kind,
      RefusalKind::MissingCompanyPrefixLength);
  auto wrongCheck = parseBareIdentifier("gtin=80614141123459;serial=6789",
                                        {.scheme = "SGTIN-96", .companyPrefixLength = 7});
  ASSERT_FALSE(wrongCheck);
  // The position counts from zero in the whole input: five characters of "gtin=" and then 14
  // digits put the check digit at 18.
  EXPECT_EQ(wrongCheck.refusal().position, 18u);
}

// TDS 1.13 sections 6.3.3 and 7.2.2: (414) alone is the SGLN with extension 0, and back.
TEST(Ais, GlnWithoutExtension) {
  auto epc = fromAiList({{"414", "0614141123452"}},
                        {.scheme = "SGLN-96", .filter = "3", .companyPrefixLength = 7});
  ASSERT_TRUE(epc);
  EXPECT_EQ(*pureIdentityUri(*epc), "urn:epc:id:sgln:0614141.12345.0");
  // The extension 0 is dropped on the way out, so the list has no (254) element and equals the
  // input.
  EXPECT_EQ(*aiList(*epc), (AiList{{"414", "0614141123452"}}));
}

TEST(Ais, SerialThatDoesNotFitSgtin96GoesToSgtin198) {
  const AiList ais = {{"01", "80614141123458"}, {"21", "ABC"}};
  // The serial of an SGTIN-96 is a number, so letters are refused by character before size
  // matters. The codec does not switch schemes by itself; the caller asks again with SGTIN-198.
  auto small = fromAiList(ais, {.scheme = "SGTIN-96", .filter = "1", .companyPrefixLength = 7});
  ASSERT_FALSE(small);
  EXPECT_EQ(small.refusal().kind, RefusalKind::BadCharacter);
  EXPECT_EQ(small.refusal().field, "serial");
  auto large = fromAiList(ais, {.scheme = "SGTIN-198", .filter = "1", .companyPrefixLength = 7});
  ASSERT_TRUE(large);
  EXPECT_EQ(*tagUri(*large), "urn:epc:tag:sgtin-198:1.0614141.812345.ABC");
  auto badCheck = fromAiList({{"01", "80614141123457"}, {"21", "1"}},
                             {.scheme = "SGTIN-96", .companyPrefixLength = 7});
  ASSERT_FALSE(badCheck);
  EXPECT_EQ(badCheck.refusal().kind, RefusalKind::BadCheckDigit);
  // For a wrong check digit the maximum field carries the digit that would be right: 8, where the
  // input ends in 7.
  EXPECT_EQ(badCheck.refusal().maximum, 8u);
}

// ---- round trips: random values in every partition row of every scheme ----

// A value for each field of a scheme's binary option, drawn within its digits, range and set.
NumberedEpc randomEpc(const Scheme& s, std::size_t option, std::mt19937_64& rng) {
  NumberedEpc epc;
  epc.scheme = &s;
  const auto& tokens = s.level(Level::Binary).options[option].grammar;
  auto pick = [&](std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
  };
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Field) continue;
    std::string text;
    std::string_view name = s.slots[t.slot];
    if (t.encoding == Encoding::Integer) {
      const std::uint64_t v = pick(t.minimum, t.maximum);
      if (t.length != 0) text = std::to_string(v);
      if (t.length > 0) text.insert(0, std::size_t(t.length) - text.size(), '0');
    } else if (t.encoding == Encoding::NumericString) {
      text = std::to_string(pick(t.minimum, t.maximum)).substr(1);
      if (text.empty()) text = "0";
      name = "serial";
    } else {
      // Characters the field takes: a few awkward ones too.
      static const std::string kPool = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ-/#%\"&<>?abz.!";
      const std::size_t count =
          pick(std::max<std::size_t>(t.minChars, 1), std::min<std::size_t>(t.maxChars, 12));
      const auto& set = tdt::kCharsets[t.charset];
      while (text.size() < count) {
        const char c = kPool[pick(0, kPool.size() - 1)];
        if (text.empty() && set.hashFirst) {
          text += '#';
        } else if (set.plain(static_cast<unsigned char>(c)) && c != '#') {
          text += c;
        }
      }
    }
    epc.setField(name, text);
  }
  return epc;
}

TEST(RoundTrip, EveryOptionOfEverySchemeThroughEveryForm) {
  std::mt19937_64 rng(20191101);
  NumberedEpc reused;  // read into again and again, by schemes of more fields and fewer
  for (const Scheme* s : schemes()) {
    for (std::size_t o = 0; o < s->level(Level::Binary).options.size(); ++o) {
      for (int n = 0; n < 50; ++n) {
        const NumberedEpc epc = randomEpc(*s, o, rng);
        auto bits = encode(epc);
        ASSERT_TRUE(bits) << s->name << " option " << o << ": " << int(bits.refusal().kind) << " "
                          << bits.refusal().field << " " << epc.fields[1] << "|" << epc.fields[2];
        auto decoded = decodeHex(toHex(*bits));
        ASSERT_TRUE(decoded) << s->name << " " << toHex(*bits);
        EXPECT_EQ(*decoded, epc) << s->name;
        ASSERT_FALSE(decodeHex(toHex(*bits), reused)) << s->name << " " << toHex(*bits);
        EXPECT_EQ(reused, epc) << s->name;
        auto tag = tagUri(epc);
        ASSERT_TRUE(tag);
        std::string appended = "x";
        ASSERT_FALSE(appendText(epc, Level::TagUri, appended));
        EXPECT_EQ(appended, "x" + *tag);
        auto parsed = parseUri(*tag);
        ASSERT_TRUE(parsed) << *tag << " refused " << int(parsed.refusal().kind) << " at "
                            << parsed.refusal().position;
        EXPECT_EQ(*parsed, epc) << *tag;
        auto pure = pureIdentityUri(epc);
        ASSERT_TRUE(pure);
        auto fromPure = parseUri(*pure, {.scheme = s->name, .filter = epc.field("filter")});
        ASSERT_TRUE(fromPure) << *pure << " refused " << int(fromPure.refusal().kind) << " at "
                              << fromPure.refusal().position;
        EXPECT_EQ(*fromPure, epc) << *pure;
        const int gcp = int(epc.field("gs1companyprefix").size());
        if (auto bare = bareIdentifier(epc)) {
          auto fromBare = parseBareIdentifier(
              *bare,
              {.scheme = s->name, .filter = epc.field("filter"), .companyPrefixLength = gcp});
          ASSERT_TRUE(fromBare) << *bare << " refused " << int(fromBare.refusal().kind);
          EXPECT_EQ(*fromBare, epc) << *bare;
        }
        if (auto ais = aiList(epc)) {
          auto fromAis = fromAiList(
              *ais, {.scheme = s->name, .filter = epc.field("filter"), .companyPrefixLength = gcp});
          ASSERT_TRUE(fromAis) << s->name << " refused " << int(fromAis.refusal().kind) << " "
                               << fromAis.refusal().field;
          EXPECT_EQ(*fromAis, epc) << s->name;
        }
      }
    }
  }
}

// ---- refusals ----

struct Refused {
  const char* what;
  const char* input;  // hex, or a URI
  RefusalKind kind;
  // Empty where the fault belongs to no single field, such as a wrong length.
  const char* field;
};

// The numeric cases sit just past a limit or at the top of a field. The item reference has all 20
// bits set, 1048575, above the six-digit 999999; the company prefix is 10000000, one more than
// seven digits hold; the serial 274877906944 is 2 to the power 38. Some fields of the bits could
// hold more than their digits allow, so the decoder must check both.
const Refused kRefused[] = {
    {"a header no scheme has", "FF74257BF7194E4000001A85", RefusalKind::UnknownHeader, ""},
    {"SGTIN-96 partition 7", "307C257BF7194E4000001A85", RefusalKind::NoPartitionRow, "partition"},
    {"a bit set past the 198", "3674257BF6B7A659B2C2BF100000000000000000000000000001",
     RefusalKind::NonZeroPadding, ""},
    {"hex of no scheme length", "3074257BF7194E4000001A8", RefusalKind::WrongLength, ""},
    {"not hex", "3074257BF7194E40000G1A85", RefusalKind::NotHex, ""},
    {"item reference past its digits", "3074257BF7FFFFC000001A85", RefusalKind::OutOfRange,
     "itemref"},
    {"company prefix past its digits", "3076625A03194E4000001A85", RefusalKind::OutOfRange,
     "gs1companyprefix"},
    {"SGCN serial not starting with 1", "3F74F4E4E612640000000007", RefusalKind::OutOfRange,
     "prependedserial"},
    {"a 7-bit character after the end", "3674257BF6B7A659B2C2BF100000000000000002000000000000",
     RefusalKind::NonZeroPadding, "serial"},
    {"a 7-bit character outside the set", "3674257BF6B7A651800000000000000000000000000000000000",
     RefusalKind::BadCharacter, "serial"},
    {"serial past 38 bits", "urn:epc:tag:sgtin-96:3.0614141.812345.274877906944",
     RefusalKind::OutOfRange, "serial"},
    {"serial with a leading zero", "urn:epc:tag:sgtin-96:3.0614141.812345.06789",
     RefusalKind::Malformed, "serial"},
    {"filter past 7", "urn:epc:tag:sgtin-96:8.0614141.812345.6789", RefusalKind::BadCharacter,
     "filter"},
    {"a character no URI escape allows", "urn:epc:tag:sgtin-198:3.0614141.812345.a%40",
     RefusalKind::BadCharacter, "urnEscapedSerial"},
    {"invalid UTF-8", "urn:epc:tag:sgtin-198:3.0614141.812345.\xC3\x28", RefusalKind::BadCharacter,
     "urnEscapedSerial"},
    {"a thirteen-digit company prefix", "urn:epc:tag:sgtin-96:3.0614141123456.8.1",
     RefusalKind::Malformed, ""},
    {"an unknown tag scheme", "urn:epc:tag:sgtin-97:3.0614141.812345.1", RefusalKind::UnknownScheme,
     ""},
    {"raw URI of a length its hex does not carry", "urn:epc:raw:96.x3074", RefusalKind::WrongLength,
     ""},
    {"raw URI of an ISO UII (TDS 1.13 section 12.4)",
     "urn:epc:raw:96.xC1.x3074257BF7194E4000001A85", RefusalKind::DoesNotFit, "AFI"},
    {"raw URI with a decimal payload past its length", "urn:epc:raw:8.256", RefusalKind::OutOfRange,
     "payload"},
    {"raw URI with an unknown control field", "urn:epc:raw:[foo=1]:96.x3074257BF7194E4000001A85",
     RefusalKind::Malformed, ""},
};

class Refusals : public testing::TestWithParam<Refused> {};

TEST_P(Refusals, NameTheRule) {
  const Refused& c = GetParam();
  const std::string_view input = c.input;
  // The prefix alone chooses the parser, so an input meant as a URI has to start with a lower-case
  // urn: to reach parseUri.
  auto epc = input.starts_with("urn:") ? parseUri(input) : decodeHex(input);
  ASSERT_FALSE(epc) << c.what;
  EXPECT_EQ(epc.refusal().kind, c.kind) << c.what << ": field " << epc.refusal().field;
  EXPECT_EQ(epc.refusal().field, c.field) << c.what;
}

// No name function is given, so the cases are numbered by their place in the table, and a row
// added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Tds113, Refusals, testing::ValuesIn(kRefused));

TEST(Refusals, UnknownHeaderNamesIt) {
  auto epc = decodeHex("FF74257BF7194E4000001A85");
  ASSERT_FALSE(epc);
  // The detail gives the header as two hex digits, since there is no scheme to name.
  EXPECT_EQ(epc.refusal().detail, "FF");
}

TEST(Refusals, PartitionSevenIsNamed) {
  auto epc = decodeHex("307C257BF7194E4000001A85");
  ASSERT_FALSE(epc);
  EXPECT_EQ(epc.refusal().maximum, 7u);
  // The position counts bits here: 8 of header and 3 of filter come before the partition. The byte
  // 7C is 011 111 00, which gives filter 3 and partition 7.
  EXPECT_EQ(epc.refusal().position, 11u);
}

TEST(Refusals, ASerialTooLongForTheSchemeNamesTheLimit) {
  auto epc = decodeHex("3674257BF6B7A659B2C2BF100000000000000000000000000000");
  ASSERT_TRUE(epc);
  // One character more than the 140 serial bits hold at 7 bits each, 20. The Epc is changed after
  // decoding, so it is encode that has to notice.
  epc->setField("serial", std::string(21, 'a'));
  auto bits = encode(*epc);
  ASSERT_FALSE(bits);
  EXPECT_EQ(bits.refusal().kind, RefusalKind::WrongLength);
  EXPECT_EQ(bits.refusal().maximum, 20u);
}

}  // namespace
}  // namespace orvanel::tds
