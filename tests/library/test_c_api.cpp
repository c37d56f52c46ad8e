// The C interface as a C program sees it, through liborvanel.so: what each call returns, its
// refusals (kind, field, offset, message) and the buffer-too-small road, in tables of cases.
#include <gtest/gtest.h>
#include <orvanel/orvanel.h>

#include <orvanel/epc.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vectors.h"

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
    // A company prefix length of 0 is none, as the header says; one GS1 assigns none of is
    // refused by the library for every caller, not taken as SGTIN+.
    {"(01)80614141123458(21)6789",
     {nullptr, -1, 0, nullptr},
     ORVANEL_MISSING_COMPANY_PREFIX_LENGTH,
     "",
     0,
     "GS1 Company Prefix length is not known",
     ""},
    {"(01)80614141123458(21)6789", ORVANEL_READ_OPTIONS_NONE, ORVANEL_MISSING_COMPANY_PREFIX_LENGTH,
     "", 0, "GS1 Company Prefix length is not known", ""},
    {"(01)80614141123458(21)6789",
     {nullptr, -1, 3, nullptr},
     ORVANEL_OUT_OF_RANGE,
     "company prefix length",
     0,
     "company prefix length 3 is none a GS1 Company Prefix has: 4 to 12",
     ""},
    {"(01)80614141123458(21)6789",
     {nullptr, -1, 13, nullptr},
     ORVANEL_OUT_OF_RANGE,
     "company prefix length",
     0,
     "4 to 12 digits",
     ""},
    // A zeroed struct asks for filter 0, as the header now says.
    {"3074257BF7194E4000001A85", {nullptr, 0, 0, nullptr}, ORVANEL_OK, "", 0, "", "SGTIN-96"},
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
      {ORVANEL_FORM_DL_HEX, nullptr, "https://id.gs1.org/eh3074257bf7194e4000001a85"},
      {ORVANEL_FORM_DL_BASE64, "https://example.com/", "https://example.com/exMHQle_cZTkAAABqF"},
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
  EXPECT_EQ(orvanel_epc_write(epc, 11, nullptr, buffer, sizeof buffer, &refusal), 0u);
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

// Every EPC GS1 publishes (vectors.h), read from its hex through C: its scheme, filter, fields and
// every form, or the refusal of a form its scheme lacks, are the C++ Epc's.
TEST(CInterface, EveryPublishedEpcIsTheCppEpcInEveryForm) {
  std::vector<std::string_view> hexes;
  for (const auto& p : orvanel::testing::kAnnexE) hexes.push_back(p.hex);
  for (const auto& p : orvanel::testing::kTranslatorPlus) hexes.push_back(p.hex);
  for (const std::string_view hex : hexes) {
    SCOPED_TRACE(std::string(hex));
    orvanel_refusal refusal;
    orvanel_epc* epc = orvanel_epc_read(hex.data(), hex.size(), nullptr, &refusal);
    ASSERT_NE(epc, nullptr) << refusal.message;
    const auto cpp = orvanel::Epc::read(hex);
    ASSERT_TRUE(cpp);
    EXPECT_EQ(std::string(orvanel_epc_scheme(epc)), cpp->scheme().name);
    EXPECT_EQ(orvanel_epc_filter(epc), cpp->filter());
    const auto fields = cpp->fields();
    ASSERT_EQ(orvanel_epc_field_count(epc), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(orvanel_epc_field_name(epc, i), fields[i].name);
      EXPECT_EQ(orvanel_epc_field_value(epc, i), fields[i].value);
    }
    for (std::size_t f = 0; f < orvanel::kFormNames.size(); ++f) {
      const std::string name(orvanel::kFormNames[f]);
      SCOPED_TRACE(name);
      char buffer[2048];
      orvanel_epc_write(epc, orvanel_form_named(name.c_str()), nullptr, buffer, sizeof buffer,
                        &refusal);
      const auto form = cpp->to(orvanel::Form(f));
      if (form) {
        EXPECT_EQ(refusal.kind, ORVANEL_OK) << refusal.message;
        EXPECT_EQ(buffer, *form);
      } else {
        EXPECT_EQ(refusal.kind, int(form.refusal().kind));
        EXPECT_EQ(refusal.message, orvanel::describe(form.refusal()));
      }
    }
    orvanel_epc_free(epc);
  }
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
  // Only a key's digits are looked up.
  for (const char* digits : {"061414x", "0614141 ", "",
                             "\xEF\xBC\x90"
                             "614141"}) {
    EXPECT_EQ(orvanel_gcp_table_lookup(table, digits), -2) << digits;
  }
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

// The TID bank's calls: each bank's fields and parts, its refusals with their offsets (bits
// for a bank cut short, characters for a bad character), and the STID URI into a buffer.
struct TidRead {
  std::string text;
  int kind;  // ORVANEL_OK: read
  std::size_t offset;
  std::string field, messagePart;
  unsigned mdid, tmn, flags;
  long header;
  std::string serial, rest;
};

const std::vector<TidRead> kTidReads = {
    // E2 80 1105: XTID, MDID 001, TMN 105; header 2000: N 1, a 48-bit serial.
    {"E28011052000550121280898", ORVANEL_OK, 0, "", "", 0x001, 0x105, ORVANEL_TID_XTID, 0x2000,
     "550121280898", ""},
    // E2 60 ...: 0110 0000 is no XTID, security and file set; MDID 0 | 0412: MDID 0, TMN 412.
    {"E26004121234", ORVANEL_OK, 0, "", "", 0x000, 0x412, ORVANEL_TID_SECURITY | ORVANEL_TID_FILE,
     -1, "", "1234"},
    {"E2801105200055012128", ORVANEL_WRONG_LENGTH, 80, "serial", "serial needs 96 bits", 0, 0, 0,
     -1, "", ""},
    {"E3801105", ORVANEL_UNKNOWN_HEADER, 0, "allocation class", "allocation class E3 is not E2", 0,
     0, 0, -1, "", ""},
    {"E2 01105", ORVANEL_NOT_HEX, 2, "", "character 3 is not a hex digit", 0, 0, 0, -1, "", ""},
    {"", ORVANEL_WRONG_LENGTH, 0, "TID bank", "needs 32 bits, and there are 0", 0, 0, 0, -1, "",
     ""},
};

TEST(CInterface, ReadsTidBanksOrSaysWhyNot) {
  for (const TidRead& c : kTidReads) {
    SCOPED_TRACE(c.text);
    orvanel_refusal refusal{};
    orvanel_tid* tid = orvanel_tid_read(c.text.data(), c.text.size(), &refusal);
    EXPECT_EQ(refusal.kind, c.kind) << refusal.message;
    EXPECT_EQ(tid != nullptr, c.kind == ORVANEL_OK);
    if (tid == nullptr) {
      EXPECT_EQ(refusal.offset, c.offset);
      EXPECT_STREQ(refusal.field, c.field.c_str());
      EXPECT_NE(std::string(refusal.message).find(c.messagePart), std::string::npos)
          << refusal.message;
      continue;
    }
    EXPECT_EQ(orvanel_tid_mdid(tid), c.mdid);
    EXPECT_EQ(orvanel_tid_tmn(tid), c.tmn);
    EXPECT_EQ(orvanel_tid_flags(tid), c.flags);
    EXPECT_EQ(orvanel_tid_xtid_header(tid), c.header);
    EXPECT_STREQ(orvanel_tid_part(tid, ORVANEL_TID_SERIAL), c.serial.c_str());
    EXPECT_STREQ(orvanel_tid_part(tid, ORVANEL_TID_USER_MEMORY), "");
    EXPECT_STREQ(orvanel_tid_part(tid, ORVANEL_TID_REST), c.rest.c_str());
    EXPECT_EQ(orvanel_tid_part(tid, 5), nullptr);
    EXPECT_EQ(orvanel_tid_part(tid, -1), nullptr);
    orvanel_tid_free(tid);
  }
  EXPECT_EQ(orvanel_tid_read(nullptr, 4, nullptr), nullptr);
  orvanel_tid_free(nullptr);
}

TEST(CInterface, WritesTheStidUriOrSaysHowLongItIs) {
  const std::string text = "E28011052000550121280898", uri = "urn:epc:stid:x801.x105.x550121280898";
  orvanel_refusal refusal{};
  orvanel_tid* tid = orvanel_tid_read(text.data(), text.size(), &refusal);
  ASSERT_NE(tid, nullptr);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, uri.size()}) {
    std::vector<char> buffer(size + 8, '#');
    EXPECT_EQ(orvanel_tid_stid_uri(tid, size ? buffer.data() : nullptr, size, &refusal),
              uri.size());
    EXPECT_EQ(refusal.kind, ORVANEL_BUFFER_TOO_SMALL);
    for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
  }
  std::vector<char> buffer(uri.size() + 1);
  EXPECT_EQ(orvanel_tid_stid_uri(tid, buffer.data(), buffer.size(), &refusal), uri.size());
  EXPECT_EQ(refusal.kind, ORVANEL_OK);
  EXPECT_EQ(std::string(buffer.data()), uri);
  orvanel_tid_free(tid);
  // A bank without a serial has no URI.
  tid = orvanel_tid_read("E2003412", 8, nullptr);
  ASSERT_NE(tid, nullptr);
  EXPECT_EQ(orvanel_tid_stid_uri(tid, buffer.data(), buffer.size(), &refusal), 0u);
  EXPECT_EQ(refusal.kind, ORVANEL_DOES_NOT_FIT);
  EXPECT_NE(std::string(refusal.message).find("no STID URI"), std::string::npos);
  orvanel_tid_free(tid);
  EXPECT_EQ(orvanel_tid_stid_uri(nullptr, buffer.data(), buffer.size(), &refusal), 0u);
  EXPECT_EQ(refusal.kind, ORVANEL_BAD_ARGUMENT);
}

// A made-up list in the shape of GS1's mdid_list.json, not GS1's data.
TEST(CInterface, NamesMakersAndModelsFromAnMdidList) {
  const std::string json = R"([{"mdid":"0x801","manufacturer":"Example Maker","chips":[)"
                           R"({"tmnHex":"105","modelName":"Example M1"}]}])";
  orvanel_refusal refusal{};
  orvanel_mdid_list* list = orvanel_mdid_list_parse(json.data(), json.size(), &refusal);
  ASSERT_NE(list, nullptr) << refusal.message;
  EXPECT_STREQ(orvanel_mdid_list_manufacturer(list, 1), "Example Maker");
  EXPECT_STREQ(orvanel_mdid_list_model(list, 1, 0x105), "Example M1");
  EXPECT_STREQ(orvanel_mdid_list_model(list, 1, 0x106), "");
  EXPECT_STREQ(orvanel_mdid_list_manufacturer(list, 2), "");
  orvanel_mdid_list_free(list);
  const std::string none = "[]";
  EXPECT_EQ(orvanel_mdid_list_parse(none.data(), none.size(), &refusal), nullptr);
  EXPECT_EQ(refusal.kind, ORVANEL_WRONG_LENGTH);
  EXPECT_STREQ(refusal.field, "mdid");
  EXPECT_EQ(orvanel_mdid_list_parse("OMDL", 4, &refusal), nullptr);
  EXPECT_EQ(refusal.kind, ORVANEL_WRONG_LENGTH);
  EXPECT_STREQ(orvanel_mdid_list_manufacturer(nullptr, 1), "");
}

}  // namespace
