// The C interface as a C program sees it, through liborvanel.so: what each call returns, its
// refusals (kind, field, offset, message) and the buffer-too-small road, in tables of cases.
#include <gtest/gtest.h>
#include <orvanel/orvanel.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Read {
  std::string text;
  orvanel_read_options options;
  int kind;  // ORVANEL_OK: read
  std::string field;
  std::size_t offset;
  std::string messagePart;
  std::string scheme;  // when read
};

const orvanel_read_options kNone = {nullptr, -1, -1, nullptr};

const std::vector<Read> kReads = {
    {"3074257BF7194E4000001A85", kNone, ORVANEL_OK, "", 0, "", "SGTIN-96"},
    {"urn:epc:tag:sgtin-198:3.0614141.812345.a%2Fb", kNone, ORVANEL_OK, "", 0, "", "SGTIN-198"},
    {"(01)80614141123458(21)6789", {"SGTIN+", -1, -1, nullptr}, ORVANEL_OK, "", 0, "", "SGTIN+"},
    {"(01)80614141123458(21)6789", {nullptr, 3, 7, nullptr}, ORVANEL_OK, "", 0, "", "SGTIN-96"},
    {"(01)80614141123458(21)6789", kNone, ORVANEL_MISSING_COMPANY_PREFIX_LENGTH, "", 0,
     "GS1 Company Prefix length is not known", ""},
    {"3074257BF7194E4000001A8G", kNone, ORVANEL_UNKNOWN_FORM, "", 0, "is no EPC form", ""},
    {"30", kNone, ORVANEL_WRONG_LENGTH, "", 0, "length 2 is not 24", ""},
    {"urn:epc:tag:sgtin-96:8.0614141.812345.6789", kNone, ORVANEL_BAD_CHARACTER, "filter", 21,
     "filter has a character it does not allow", ""},
    {"(01)80614141123450(21)1",
     {nullptr, -1, 7, nullptr},
     ORVANEL_BAD_CHECK_DIGIT,
     "01",
     17,
     "wrong check digit",
     ""},
    {"3074257BF7194E4000001A85",
     {"SGTIN-97", -1, -1, nullptr},
     ORVANEL_UNKNOWN_SCHEME,
     "",
     0,
     "no EPC scheme is named 'SGTIN-97'",
     ""},
    {"3074257BF7194E4000001A85",
     {nullptr, 9, -1, nullptr},
     ORVANEL_OUT_OF_RANGE,
     "filter",
     0,
     "filter is out of range: 0 to 7",
     ""},
    {"3074257BF7194E4000001A85",
     {nullptr, -2, -1, nullptr},
     ORVANEL_BAD_ARGUMENT,
     "",
     0,
     "below -1",
     ""},
    {"", kNone, ORVANEL_UNKNOWN_FORM, "", 0, "is no EPC form", ""},
};

TEST(CInterface, ReadsOrSaysWhyNot) {
  for (const Read& c : kReads) {
    SCOPED_TRACE(c.text);
    orvanel_refusal refusal{};
    orvanel_epc* epc = orvanel_epc_read(c.text.data(), c.text.size(), &c.options, &refusal);
    EXPECT_EQ(refusal.kind, c.kind) << refusal.message;
    EXPECT_EQ(epc != nullptr, c.kind == ORVANEL_OK);
    if (epc != nullptr) {
      EXPECT_STREQ(orvanel_epc_scheme(epc), c.scheme.c_str());
      orvanel_epc_free(epc);
      continue;
    }
    EXPECT_STREQ(refusal.field, c.field.c_str());
    EXPECT_EQ(refusal.offset, c.offset);
    EXPECT_NE(std::string(refusal.message).find(c.messagePart), std::string::npos)
        << refusal.message;
  }
}

TEST(CInterface, WritesEachFormOrSaysHowLongItIs) {
  const std::string text = "3074257BF7194E4000001A85";
  orvanel_refusal refusal{};
  orvanel_epc* epc = orvanel_epc_read(text.data(), text.size(), nullptr, &refusal);
  ASSERT_NE(epc, nullptr);
  const struct {
    int form;
    const char* stem;
    std::string written;
  } kForms[] = {
      {ORVANEL_FORM_HEX, nullptr, text},
      {ORVANEL_FORM_TAG_URI, nullptr, "urn:epc:tag:sgtin-96:3.0614141.812345.6789"},
      {ORVANEL_FORM_PURE_URI, nullptr, "urn:epc:id:sgtin:0614141.812345.6789"},
      {ORVANEL_FORM_ELEMENT_STRING, nullptr, "(01)80614141123458(21)6789"},
      {ORVANEL_FORM_DIGITAL_LINK, "https://example.com/a/",
       "https://example.com/a/01/80614141123458/21/6789"},
      {ORVANEL_FORM_AI_JSON, nullptr, R"({"01":"80614141123458","21":"6789"})"},
      {ORVANEL_FORM_BARE, nullptr, "gtin=80614141123458;serial=6789"},
  };
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.written);
    // Each size from none to one short: the length needed, nothing written past the buffer.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, f.written.size()}) {
      std::vector<char> buffer(size + 8, '#');
      const std::size_t n =
          orvanel_epc_write(epc, f.form, f.stem, size ? buffer.data() : nullptr, size, &refusal);
      EXPECT_EQ(n, f.written.size());
      EXPECT_EQ(refusal.kind, ORVANEL_BUFFER_TOO_SMALL);
      for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
    }
    std::vector<char> buffer(f.written.size() + 1);
    EXPECT_EQ(orvanel_epc_write(epc, f.form, f.stem, buffer.data(), buffer.size(), &refusal),
              f.written.size());
    EXPECT_EQ(refusal.kind, ORVANEL_OK);
    EXPECT_EQ(std::string(buffer.data()), f.written);
  }
  char buffer[64];
  EXPECT_EQ(orvanel_epc_write(epc, 9, nullptr, buffer, sizeof buffer, &refusal), 0u);
  EXPECT_EQ(refusal.kind, ORVANEL_BAD_ARGUMENT);
  EXPECT_EQ(
      orvanel_epc_write(epc, ORVANEL_FORM_DIGITAL_LINK, "ftp://x", buffer, sizeof buffer, &refusal),
      0u);
  EXPECT_EQ(refusal.kind, ORVANEL_UNKNOWN_FORM);
  EXPECT_EQ(orvanel_epc_write(nullptr, ORVANEL_FORM_HEX, nullptr, buffer, sizeof buffer, &refusal),
            0u);
  EXPECT_EQ(refusal.kind, ORVANEL_BAD_ARGUMENT);
  orvanel_epc_free(epc);
}

TEST(CInterface, FieldsSchemeAndFormsByName) {
  const std::string text = "urn:epc:id:sgtin:0614141.812345.6789";
  orvanel_epc* epc = orvanel_epc_read(text.data(), text.size(), nullptr, nullptr);
  ASSERT_NE(epc, nullptr);
  EXPECT_STREQ(orvanel_epc_scheme(epc), "SGTIN-96");
  ASSERT_EQ(orvanel_epc_field_count(epc), 3u);
  EXPECT_STREQ(orvanel_epc_field_name(epc, 0), "gs1companyprefix");
  EXPECT_STREQ(orvanel_epc_field_value(epc, 2), "6789");
  EXPECT_EQ(orvanel_epc_field_name(epc, 3), nullptr);
  EXPECT_EQ(orvanel_form_named("digital-link"), ORVANEL_FORM_DIGITAL_LINK);
  EXPECT_EQ(orvanel_form_named("Digital-Link"), -1);
  EXPECT_EQ(orvanel_form_named(nullptr), -1);
  EXPECT_STREQ(orvanel_version(), "1.0");
  orvanel_epc_free(epc);
  orvanel_epc_free(nullptr);
}

TEST(CInterface, AGcpTableGivesTheCompanyPrefixLength) {
  const std::string xml =
      R"(<GCPPrefixFormatList date="2026-11-01"><entry prefix="0614141" gcpLength="7"/>)"
      "</GCPPrefixFormatList>";
  orvanel_refusal refusal{};
  orvanel_gcp_table* table = orvanel_gcp_table_parse(xml.data(), xml.size(), &refusal);
  ASSERT_NE(table, nullptr) << refusal.message;
  EXPECT_EQ(orvanel_gcp_table_lookup(table, "0614141123452"), 7);
  EXPECT_EQ(orvanel_gcp_table_lookup(table, "9999"), -1);
  const std::string elements = "(01)80614141123458(21)6789";
  const orvanel_read_options options = {nullptr, -1, -1, table};
  orvanel_epc* epc = orvanel_epc_read(elements.data(), elements.size(), &options, &refusal);
  ASSERT_NE(epc, nullptr) << refusal.message;
  EXPECT_STREQ(orvanel_epc_scheme(epc), "SGTIN-96");
  orvanel_epc_free(epc);
  orvanel_gcp_table_free(table);
  EXPECT_EQ(orvanel_gcp_table_parse("<x/>", 4, &refusal), nullptr);
  EXPECT_EQ(refusal.kind, ORVANEL_MALFORMED);
}

}  // namespace
