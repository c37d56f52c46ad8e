// The element string, GS1 Digital Link URI and GS1 AI JSON forms of an AI
// list: the three texts of one list, what each parser accepts beyond the
// canonical text, and where each refuses.
#include "codec/tds/gs1_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel::tds {
namespace {

const std::string kGtin = "09506000134352";  // check digit 2

struct Forms {
  AiList list;  // in canonical order
  std::string element_string, digital_link, json;
};

const std::vector<Forms> kForms = {
    {{{"01", kGtin}, {"21", "6789"}},
     "(01)09506000134352(21)6789",
     "https://id.gs1.org/01/09506000134352/21/6789",
     R"j({"01":"09506000134352","21":"6789"})j"},
    {{{"01", kGtin},
      {"22", "2A"},
      {"10", "L&T/1"},
      {"21", "S(1)"},
      {"17", "250100"},
      {"3103", "001250"}},
     R"e((01)09506000134352(22)2A(10)L&T/1(21)S\(1)(17)250100(3103)001250)e",
     "https://id.gs1.org/01/09506000134352/22/2A/10/L%26T%2F1/21/S%281%29?17=250100&3103=001250",
     R"j({"01":"09506000134352","22":"2A","10":"L&T/1","21":"S(1)","17":"250100","3103":"001250"})j"},
    {{{"00", "106141411234567897"}, {"400", "PO\"1!+"}},
     "(00)106141411234567897(400)PO\"1!+",
     "https://id.gs1.org/00/106141411234567897?400=PO%221%21%2B",
     R"j({"00":"106141411234567897","400":"PO\"1!+"})j"},
    {{{"414", "9521141000014"}, {"254", "A.b_c-"}},
     "(414)9521141000014(254)A.b_c-",
     "https://id.gs1.org/414/9521141000014/254/A.b_c-",
     R"j({"414":"9521141000014","254":"A.b_c-"})j"},
    {{{"8003", "09521141000014A"}, {"4330", "001234-"}, {"7011", "2401311259"}},
     "(8003)09521141000014A(4330)001234-(7011)2401311259",
     "https://id.gs1.org/8003/09521141000014A?4330=001234-&7011=2401311259",
     R"j({"8003":"09521141000014A","4330":"001234-","7011":"2401311259"})j"},
};

class Gs1Forms : public ::testing::TestWithParam<Forms> {};

TEST_P(Gs1Forms, WriteEachFormAndReadItBack) {
  const Forms& f = GetParam();
  EXPECT_EQ(*writeElementString(f.list), f.element_string);
  EXPECT_EQ(*writeDigitalLink(f.list), f.digital_link);
  EXPECT_EQ(*writeAiJson(f.list), f.json);
  for (const std::string& text : {f.element_string, f.digital_link, f.json}) {
    auto list = parseGs1Form(text);
    ASSERT_TRUE(list) << text << ": kind " << static_cast<int>(list.refusal().kind) << " at "
                      << list.refusal().position;
    EXPECT_EQ(*list, f.list) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, Gs1Forms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Gs1Forms, WritersPutThePrimaryKeyAndItsQualifiersFirst) {
  const AiList scrambled = {{"17", "250101"}, {"21", "6789"}, {"10", "L"}, {"01", kGtin}};
  EXPECT_EQ(*writeElementString(scrambled), "(01)09506000134352(10)L(21)6789(17)250101");
  EXPECT_EQ(*writeDigitalLink(scrambled, "https://example.com/"),
            "https://example.com/01/09506000134352/10/L/21/6789?17=250101");
  const AiList no_key = {{"10", "L"}, {"17", "250101"}};
  EXPECT_EQ(*writeElementString(no_key), "(10)L(17)250101");
  EXPECT_EQ(writeDigitalLink(no_key).refusal().kind, RefusalKind::DoesNotFit);
}

TEST(Gs1Forms, DigitalLinkOfAnyHostPrefixAndQuery) {
  auto list = parseDigitalLink(
      "HTTP://Example.COM:8080/some/prefix/01/09506000134352/10/a%2fb/21/6789/"
      "?linkType=gs1:pip&17=250101&&x=1#part");
  ASSERT_TRUE(list) << static_cast<int>(list.refusal().kind) << " at " << list.refusal().position;
  const AiList expected = {{"01", kGtin}, {"10", "a/b"}, {"21", "6789"}, {"17", "250101"}};
  EXPECT_EQ(*list, expected);
}

TEST(Gs1Forms, JsonReadsSpacesAndEscapes) {
  auto list = parseAiJson(" {\n \"01\" : \"09506000134352\",\t\"21\":\"\\u0041\\/\\\"\" } ");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[1], (AiElement{"21", "A/\""}));
}

struct Bad {
  std::string text;
  RefusalKind kind;
  std::size_t position;
};

const std::vector<Bad> kBad = {
    {"", RefusalKind::UnknownForm, 0},
    {"urn:epc:id:sgtin:0614141.812345.6789", RefusalKind::UnknownForm, 0},
    {"(01)09506000134353", RefusalKind::BadCheckDigit, 17},
    {"(8003)19521141000011A", RefusalKind::BadCharacter, 6},  // a GRAI's filler digit is 0
    {"(8004)061A4141", RefusalKind::BadCharacter, 9},  // a company prefix of 4 digits or more
    {"(8010)061", RefusalKind::WrongLength, 6},
    {"(01)0950600013435", RefusalKind::WrongLength, 4},
    {"(21)", RefusalKind::WrongLength, 4},
    {"(21)123456789012345678901", RefusalKind::WrongLength, 4},
    {"(99999)1", RefusalKind::Malformed, 1},
    {"(23)1", RefusalKind::UnknownAi, 1},
    {"(21)a b", RefusalKind::BadCharacter, 5},
    {"(21)\xc3\xa9", RefusalKind::BadCharacter, 4},
    // A backslash escapes a '(' alone: before anything else it is one character.
    {"(21)a\\b\\c\xc3\xa9", RefusalKind::BadCharacter, 9},
    {"(21)\\(x\xc3\xa9", RefusalKind::BadCharacter, 7},
    {"(01)\\\\\\\\\xb3", RefusalKind::BadCharacter, 8},
    {"(21)1(21)2", RefusalKind::DuplicateEntry, 6},
    {"(17)251301", RefusalKind::OutOfRange, 6},
    {"(8010)AB%", RefusalKind::BadCharacter, 8},
    {"(4307)fr", RefusalKind::BadCharacter, 6},
    {"(21)1(", RefusalKind::Malformed, 6},
    {R"j({"21":"a b"})j", RefusalKind::BadCharacter, 8},
    {R"j({"21":"\u00e9"})j", RefusalKind::BadCharacter, 7},
    {R"j({"01":"09506000134352",})j", RefusalKind::Malformed, 23},
    {R"j({"01":1})j", RefusalKind::Malformed, 6},
    {R"j({"21":"x"} extra)j", RefusalKind::Malformed, 11},
    {R"j({"21":"x)j", RefusalKind::Malformed, 8},
    {R"j({})j", RefusalKind::Malformed, 1},
    {"https://id.gs1.org/21/1", RefusalKind::Malformed, 18},
    {"https://id.gs1.org/01/09506000134352/21/1/10/2", RefusalKind::Malformed, 42},
    {"https://id.gs1.org/01/09506000134352/21/%2", RefusalKind::Malformed, 40},
    // An escape is two hex digits (RFC 3986 section 2.1), no other letter.
    {"https://id.gs1.org/01/09506000134352/21/A%HZ", RefusalKind::Malformed, 41},
    {"https://id.gs1.org/01/09506000134352/21/A%4G", RefusalKind::Malformed, 41},
    {"https://id.gs1.org/01/09506000134352?10=%g1", RefusalKind::Malformed, 40},
    {"https://id.gs1.org/01/09506000134352/21/%41%20", RefusalKind::BadCharacter, 43},
    {"https://id.gs1.org/01/09506000134352?17", RefusalKind::Malformed, 37},
    {"https://id.gs1.org/01/09506000134352?21=1&21=2", RefusalKind::DuplicateEntry, 42},
    {"https://id gs1.org/01/09506000134352", RefusalKind::Malformed, 10},
};

class Gs1Refusals : public ::testing::TestWithParam<Bad> {};

TEST_P(Gs1Refusals, SayWhere) {
  const Bad& b = GetParam();
  auto list = parseGs1Form(b.text);
  ASSERT_FALSE(list) << b.text;
  EXPECT_EQ(list.refusal().kind, b.kind) << b.text;
  EXPECT_EQ(list.refusal().position, b.position) << b.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, Gs1Refusals, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Gs1Forms, CheckDigitRefusalNamesTheRightDigit) {
  auto r = checkAiValue("00", "106141411234567890");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, RefusalKind::BadCheckDigit);
  EXPECT_EQ(r->maximum, 7u);
  EXPECT_EQ(r->position, 17u);
  EXPECT_FALSE(checkAiValue("8006", "095060001343520102"));  // ITIP: GTIN, then 2 + 2 digits
  EXPECT_TRUE(checkAiValue("8006", "095060001343530102"));
}

}  // namespace
}  // namespace orvanel::tds
