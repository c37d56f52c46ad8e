// The TID bank (TDS section 16) read field by field, its refusals, the STID URI both ways, and
// the MDID list from JSON and from its stored form. The banks are shaped as readers report
// real chips' (an Impinj Monza's E2801105 with its 48-bit serial, an Alien Higgs-3's E2003412
// without an XTID); each field's value was worked out by hand from the bit layout of section
// 16.1 and 16.2, as each case's comment shows.
#include <gtest/gtest.h>
#include <orvanel/tid.hpp>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {
namespace {

struct BankCase {
  const char* hex;
  bool xtid, security, file;
  unsigned mdid, tmn;
  int header;  // -1: none
  std::string serial, ocs, bwbe, user, rest;
  std::string uri;  // empty: none
};

const std::vector<BankCase> kBanks = {
    // E2 | 80 = 1 0 0 00000: X, S, F, MDID[8:4] | 1105 = 0001 000100000101: MDID[3:0] 1, TMN 105
    // | 2000 = 001 0 0 0 ...: N 1, a 48-bit serial and no segment. Bits 08h-13h: 1000 0000 0001.
    {"E28011052000550121280898", true, false, false, 0x001, 0x105, 0x2000, "550121280898", "", "",
     "", "", "urn:epc:stid:x801.x105.x550121280898"},
    // E2 | 00: no XTID, MDID[8:4] 0 | 3412 = 0011 010000010010: MDID 3, TMN 412; the rest the
    // maker's own.
    {"E2003412013BF00012345678", false, false, false, 0x003, 0x412, -1, "", "", "", "",
     "013BF00012345678", ""},
    // E2 | C0 = 1 1 0 00000: X and S | 6894: MDID 6, TMN 894 | 3C00 = 001 1 1 1 0...: N 1 and
    // all three segments, in the order serial (48), optional commands (16), BlockWrite and
    // BlockErase (64), user memory (32). Bits 08h-13h: 1100 0000 0110.
    {"E2C068943C000123456789AB12340001020304050607004000010000", true, true, false, 0x006, 0x894,
     0x3C00, "0123456789AB", "1234", "0001020304050607", "00400001", "0000",
     "urn:epc:stid:xC06.x894.x0123456789AB"},
    // E2 | BF = 1 0 1 11111 | FFFF: MDID 1FF, TMN FFF; a short read of 32 bits holds no header.
    {"e2bfffff", true, false, true, 0x1FF, 0xFFF, -1, "", "", "", "", "", ""},
    // Header E000: N 7, a serial of 48 + 16 * 6 = 144 bits, 36 digits.
    {"E2801105E000000102030405060708090A0B0C0D0E0F1011", true, false, false, 0x001, 0x105, 0xE000,
     "000102030405060708090A0B0C0D0E0F1011", "", "", "", "",
     "urn:epc:stid:x801.x105.x000102030405060708090A0B0C0D0E0F1011"},
    // Header 0000: an XTID that announces nothing.
    {"E28011050000", true, false, false, 0x001, 0x105, 0x0000, "", "", "", "", "", ""},
    // Header 2001: its extended-header bit set, no segment is located; the rest is all after it.
    {"E28011052001AABBCCDDEEFF", true, false, false, 0x001, 0x105, 0x2001, "", "", "", "",
     "AABBCCDDEEFF", ""},
    // Header 0400: user memory alone (bit 10), right after the header.
    {"E28011050400020000040000", true, false, false, 0x001, 0x105, 0x0400, "", "", "", "02000004",
     "0000", ""},
};

std::string withoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

TEST(Tid, ReadsEachFieldOfTheBank) {
  for (const BankCase& c : kBanks) {
    const std::string hex = withoutSpaces(c.hex);
    SCOPED_TRACE(hex);
    const auto t = Tid::read(hex);
    ASSERT_TRUE(t) << describe(t.refusal());
    EXPECT_EQ(t->allocationClass, 0xE2u);
    EXPECT_EQ(t->xtid, c.xtid);
    EXPECT_EQ(t->security, c.security);
    EXPECT_EQ(t->file, c.file);
    EXPECT_EQ(t->mdid, c.mdid);
    EXPECT_EQ(t->tmn, c.tmn);
    EXPECT_EQ(t->xtidHeader ? int(*t->xtidHeader) : -1, c.header);
    EXPECT_EQ(t->serial, c.serial);
    EXPECT_EQ(t->optionalCommandSupport, c.ocs);
    EXPECT_EQ(t->blockWriteErase, c.bwbe);
    EXPECT_EQ(t->userMemory, c.user);
    EXPECT_EQ(t->rest, c.rest);
    EXPECT_EQ(t->serialBits(), c.serial.size() * 4);
    // The fields give the bank back, in upper case.
    std::string upper = hex;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(t->hex(), upper);
    const auto uri = t->stidUri();
    EXPECT_EQ(uri ? *uri : std::string(), c.uri);
    if (!uri) continue;
    // The URI read back names the same chip and serial.
    const auto back = Tid::read(*uri);
    ASSERT_TRUE(back) << describe(back.refusal());
    EXPECT_EQ(back->mdid, c.mdid);
    EXPECT_EQ(back->tmn, c.tmn);
    EXPECT_EQ(back->security, c.security);
    EXPECT_EQ(back->file, c.file);
    EXPECT_EQ(back->serial, c.serial);
    EXPECT_EQ(*back->stidUri(), *uri);
  }
}

struct RefusalCase {
  std::string text;
  RefusalKind kind;
  std::string field;
  std::size_t position;
  std::uint64_t minimum;
  std::string message;  // describe()'s
};

const std::vector<RefusalCase> kRefusals = {
    {"", RefusalKind::WrongLength, "TID bank", 0, 32, "TID bank needs 32 bits, and there are 0"},
    {"E280", RefusalKind::WrongLength, "TID bank", 16, 32,
     "TID bank needs 32 bits, and there are 16"},
    {"E28011052", RefusalKind::WrongLength, "TID bank", 0, 0,
     "TID bank has 9 hex digits, not whole 16-bit words of 4 digits"},
    // The header announces 48 bits of serial from bit 30h; the bank ends at bit 50h.
    {"E2801105200055012128", RefusalKind::WrongLength, "serial", 80, 96,
     "serial needs 96 bits, and there are 80"},
    // Serial to bit 5Fh, then the optional command support segment to bit 6Fh.
    {"E28011053000550121280898", RefusalKind::WrongLength, "optional command support segment", 96,
     112, "optional command support segment needs 112 bits, and there are 96"},
    {"E08011052000550121280898", RefusalKind::UnknownHeader, "allocation class", 0, 0,
     "allocation class E0 is not E2, GS1's class of TID banks (TDS section 16)"},
    {"E2801G05", RefusalKind::NotHex, "", 5, 0, "character 6 is not a hex digit"},
    {"E280 105", RefusalKind::NotHex, "", 4, 0, "character 5 is not a hex digit"},
    {"E2\xC3\xA9"
     "01105",
     RefusalKind::NotHex, "", 2, 0, "character 3 is not a hex digit"},
    // Past 512 bits (128 digits) nothing is read: the bound is where it is passed.
    {"E2801105" + std::string(200000, '0'), RefusalKind::WrongLength, "TID bank", 512, 32,
     "TID bank length 800032 is not within 32 to 512"},
    {"urn:epc:stid:x001.x105.x550121280898", RefusalKind::OutOfRange, "mask designer", 14, 0x800,
     "mask designer is out of range: 2048 to 4095"},
    {"urn:epc:stid:x801.x105.x5501212808", RefusalKind::WrongLength, "serial", 24, 12,
     "serial length 10 is not within 12 to 36"},
    {"urn:epc:stid:x801.x105.x55012128089800", RefusalKind::WrongLength, "serial", 24, 12,
     "serial has 14 hex digits, not whole 16-bit words of 4 digits"},
    {"urn:epc:stid:x8010.x105.x550121280898", RefusalKind::WrongLength, "mask designer", 14, 3,
     "mask designer length 4 is not 3"},
    {"urn:epc:stid:x801.x105", RefusalKind::Malformed, "STID URI", 22, 0,
     "STID URI does not follow its form at character 23"},
    {"urn:epc:stid:x801.x105.x550121280898.x1", RefusalKind::Malformed, "STID URI", 36, 0,
     "STID URI does not follow its form at character 37"},
    {"urn:epc:stid:x801.y105.x550121280898", RefusalKind::Malformed, "STID URI", 18, 0,
     "STID URI does not follow its form at character 19"},
    {"urn:epc:stid:x801.x1g5.x550121280898", RefusalKind::NotHex, "", 20, 0,
     "character 21 is not a hex digit"},
};

// A bank as long as a TID may be, 512 bits, is read whole and written back: a TID bank is longer
// than any EPC, and its bits have room of their own.
TEST(Tid, ReadsABankOf512Bits) {
  const std::string hex = "E2801105" + std::string(120, 'F');
  const auto t = Tid::read(hex);
  ASSERT_TRUE(t) << describe(t.refusal());
  EXPECT_EQ(t->hex(), hex);
  EXPECT_FALSE(Tid::read(hex + "FFFF"));
}

TEST(Tid, RefusesWhatIsNoBankSayingWhere) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto t = Tid::read(c.text);
    ASSERT_FALSE(t);
    const Refusal& r = t.refusal();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.field, c.field);
    EXPECT_EQ(r.position, c.position);
    EXPECT_EQ(r.minimum, c.minimum);
    EXPECT_EQ(describe(r), c.message);
  }
}

TEST(Tid, HasAnStidUriOnlyWithASerial) {
  const auto t = Tid::read("E2003412013BF000");
  ASSERT_TRUE(t);
  const auto uri = t->stidUri();
  ASSERT_FALSE(uri);
  EXPECT_EQ(describe(uri.refusal()),
            "the TID holds no XTID serial, and so has no STID URI (TDS section 16.3)");
  // The URI's hex is read in either case and written in upper case (TDS section 16.3.2 step 6).
  const auto lower = Tid::read("URN:EPC:STID:xc06.X894.x0123456789ab");
  ASSERT_TRUE(lower) << describe(lower.refusal());
  EXPECT_EQ(lower->hex(), "E2C0689420000123456789AB");
  EXPECT_EQ(*lower->stidUri(), "urn:epc:stid:xC06.x894.x0123456789AB");
  // A model number set past its 12 bits is written as its 12 bits in both, not over the MDID.
  Tid wide = *lower;
  wide.tmn |= 0x7000;
  EXPECT_EQ(wide.hex(), lower->hex());
  EXPECT_EQ(*wide.stidUri(), *lower->stidUri());
}

// A made-up list in the shape GS1 describes for mdid_list.json: makers with "mdid",
// "manufacturer" and "chips" of "tmnHex" and "modelName"; not GS1's data.
const std::string kList = std::string(R"json({"date":"2021-01-18","registeredMDIDs":[
  {"mdid":"000000000001","manufacturer":"Example Chips A\u00e9","chips":[
    {"tmnHex":"105","modelName":"Model A1"},{"tmnHex":"0x1A0","modelName":"Model A2","x":[1,{}]}]},
  {"mdid":"100000000001","manufacturer":"Example Chips A (second MDID)","chips":[
    {"tmnHex":"106","modelName":"Model A3"}]},
  {"mdid":"0x006","manufacturer":"Example\tChips\u0000B","chips":[]},
  {"mdid":3,"manufacturer":"Example Chips C","chips":[{"tmnHex":"412","modelName":"C"}]},
  {"mdid":"1FF","manufacturer":"Last","notes":{"a":[null,true,false,-1.5e3]}}
],"notes":["not a maker"],"more":[]})json");

TEST(MdidList, ReadsTheMakersAndModelsOfGs1sShape) {
  const auto list = MdidList::parse(kList);
  ASSERT_TRUE(list) << describe(list.refusal());
  EXPECT_EQ(list->size(), 4u);  // the two 12-bit MDIDs of A are one 9-bit MDID
  EXPECT_EQ(list->models(), 4u);
  EXPECT_EQ(list->manufacturer(1), "Example Chips A\xC3\xA9");
  EXPECT_EQ(list->model(1, 0x105), "Model A1");
  EXPECT_EQ(list->model(1, 0x1A0), "Model A2");
  EXPECT_EQ(list->model(1, 0x106), "Model A3");  // listed under A's second MDID
  EXPECT_EQ(list->manufacturer(6), "Example Chips B");
  EXPECT_EQ(list->manufacturer(3), "Example Chips C");
  EXPECT_EQ(list->model(3, 0x412), "C");
  EXPECT_EQ(list->manufacturer(0x1FF), "Last");
  EXPECT_EQ(list->manufacturer(2), "");
  EXPECT_EQ(list->model(1, 0x107), "");
  // The stored form gives the same list back, and refuses any byte changed.
  const std::string stored = list->serialise();
  const auto back = MdidList::deserialise(stored);
  ASSERT_TRUE(back) << describe(back.refusal());
  EXPECT_EQ(back->serialise(), stored);
  EXPECT_EQ(back->model(1, 0x1A0), "Model A2");
  for (std::size_t i = 0; i < stored.size(); ++i) {
    std::string bad = stored;
    bad[i] = char(bad[i] ^ 0x40);
    EXPECT_FALSE(MdidList::deserialise(bad)) << "byte " << i;
  }
  EXPECT_FALSE(MdidList::deserialise(stored.substr(0, stored.size() - 1)));
  // A top-level array is a list too.
  const auto array = MdidList::parse(R"([{"mdid":7,"manufacturer":"Seven"}])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->manufacturer(7), "Seven");
}

std::string nested(std::string_view open, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += open;
  return out;
}

TEST(MdidList, RefusesWhatIsNoList) {
  const struct {
    std::string bytes;
    RefusalKind kind;
    std::string field, detail;
    std::size_t position;
  } cases[] = {
      {"", RefusalKind::UnknownForm, "MDID list", "empty", 0},
      {" \n", RefusalKind::UnknownForm, "MDID list", "empty", 2},
      {std::string("\xFF\xFE[\0", 4), RefusalKind::UnknownForm, "MDID list", "UTF-16", 0},
      {"<xml/>", RefusalKind::UnknownForm, "MDID list", "", 0},
      {"[]", RefusalKind::WrongLength, "mdid", "", 0},
      {R"({"a":1})", RefusalKind::WrongLength, "mdid", "", 0},
      {R"([{"manufacturer":"x"}])", RefusalKind::Malformed, "mdid", "", 1},
      {R"([{"mdid":"1000"}])", RefusalKind::OutOfRange, "mdid", "", 10},
      {R"([{"mdid":"12G"}])", RefusalKind::BadCharacter, "mdid", "", 12},
      {R"([{"mdid":1,"chips":[{"modelName":"x"}]}])", RefusalKind::Malformed, "tmnHex", "", 20},
      {R"([{"mdid":1,"chips":[{"tmnHex":"1000"}]}])", RefusalKind::OutOfRange, "tmnHex", "", 31},
      {R"([{"mdid":1}] x)", RefusalKind::Malformed, "", "", 13},
      {R"([{"mdid":1)", RefusalKind::Malformed, "", "", 10},
      {R"(["a"])", RefusalKind::WrongLength, "mdid", "", 0},  // no maker in it
      {"[{\"mdid\":1,\"manufacturer\":\"a\nb\"}]", RefusalKind::Malformed, "", "", 28},
      // JSON by its rules (RFC 8259): its escapes and UTF-8; each member taken stands once.
      {R"([{"mdid":1,"manufacturer":"A\x41"}])", RefusalKind::Malformed, "", "", 28},
      {"[{\"mdid\":1,\"manufacturer\":\"A\xFF\"}]", RefusalKind::Malformed, "", "", 28},
      {R"([{"mdid":1,"manufacturer":"A\ud800"}])", RefusalKind::Malformed, "", "", 28},
      {R"([{"mdid":1,"mdid":2}])", RefusalKind::DuplicateEntry, "mdid", "member", 12},
      {R"([{"mdid":1,"chips":[],"chips":[]}])", RefusalKind::DuplicateEntry, "chips", "member", 23},
      // Nesting is bounded: objects that might hold the list, and values skipped.
      {nested("{\"a\":", 100000), RefusalKind::Malformed, "", "", 160},
      {R"([{"mdid":1,"x":)" + nested("[", 100000), RefusalKind::Malformed, "", "", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    const auto list = MdidList::parse(c.bytes);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.refusal().kind, c.kind);
    EXPECT_EQ(list.refusal().field, c.field);
    EXPECT_EQ(list.refusal().detail, c.detail);
    EXPECT_EQ(list.refusal().position, c.position);
  }
}

}  // namespace
}  // namespace orvanel
