// The C++ interface as a program sees it: a scheme's forms are the ones it writes, and an EPC
// becomes another scheme of its key.
#include <gtest/gtest.h>

#include <orvanel/epc.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orvanel::Epc;
using orvanel::Form;
using orvanel::kFormNames;
using orvanel::ReadOptions;
using orvanel::RefusalKind;

// A scheme says it has a form exactly when an EPC of it is written in that form (a '+' scheme's
// pure identity URI with the company prefix length given).
TEST(EpcApi, ASchemesFormsAreTheOnesItsEpcsAreWrittenIn) {
  struct Case {
    std::string_view text;
    std::string_view plus;  // the '+' scheme of its key, also checked; empty for none
  } const cases[] = {
      {"3074257BF7194E4000001A85", "SGTIN+"},               // SGTIN-96
      {"urn:epc:tag:sgtin-198:3.0614141.812345.6789", ""},  // SGTIN-198
      {"urn:epc:id:sscc:0614141.1234567890", "SSCC+"},      // SSCC-96
      {"urn:epc:id:gid:952056.2718.1414", ""},              // GID-96: no AIs
      {"urn:epc:tag:usdod-96:3.CAGEY.5678", ""},            // USDOD-96: no AIs
      {"urn:epc:tag:adi-var:3.35962.PQ7VZ4.M37GXB92", ""},  // ADI-var
  };
  for (const auto& c : cases) {
    auto epc = Epc::read(c.text);
    ASSERT_TRUE(epc) << c.text;
    std::vector<Epc> epcs = {*epc};
    if (!c.plus.empty()) {
      auto plus = epc->as({.scheme = c.plus, .companyPrefixLength = 7});
      ASSERT_TRUE(plus) << c.text << " as " << c.plus;
      epcs.push_back(*plus);
    }
    for (const Epc& e : epcs) {
      for (std::size_t f = 0; f < kFormNames.size(); ++f) {
        EXPECT_EQ(e.scheme().has(Form(f)), bool(e.to(Form(f))))
            << e.scheme().name << " " << kFormNames[f] << " from " << c.text;
      }
    }
  }
}

TEST(EpcApi, AnEpcBecomesAnotherSchemeOfItsKey) {
  const auto epc = Epc::read("3074257BF7194E4000001A85");
  ASSERT_TRUE(epc);
  struct Case {
    ReadOptions options;
    Form form;
    std::string_view written;  // empty: refused with `kind`
    RefusalKind kind;
  } const cases[] = {
      {{.scheme = "sgtin-198"}, Form::TagUri, "urn:epc:tag:sgtin-198:3.0614141.812345.6789", {}},
      {{.scheme = "SGTIN+"}, Form::ElementString, "(01)80614141123458(21)6789", {}},
      {{.filter = 1}, Form::TagUri, "urn:epc:tag:sgtin-96:1.0614141.812345.6789", {}},
      {{.scheme = "SGTIN-96", .filter = 8}, Form::Hex, "", RefusalKind::OutOfRange},
      {{.scheme = "SSCC-96"}, Form::Hex, "", RefusalKind::UnknownAi},
      {{.scheme = "NOPE"}, Form::Hex, "", RefusalKind::UnknownScheme},
  };
  for (const auto& c : cases) {
    const auto other = epc->as(c.options);
    if (c.written.empty()) {
      ASSERT_FALSE(other) << c.options.scheme;
      EXPECT_EQ(other.refusal().kind, c.kind) << c.options.scheme;
      continue;
    }
    ASSERT_TRUE(other) << c.options.scheme << ": " << orvanel::describe(other.refusal());
    EXPECT_EQ(*other->to(c.form), c.written);
  }
  // The EPC it came from is as it was.
  EXPECT_EQ(*epc->to(Form::Hex), "3074257BF7194E4000001A85");
}

}  // namespace

// Several forms written at once are each the form written alone; a form refused (a '+' EPC's tag
// URI, GID-96's AI forms, a Digital Link with no primary key) leaves its string as it was, and the
// others are still written. The fields as views are the fields.
TEST(EpcApi, FormsWrittenAtOnceAreEachAsWrittenAlone) {
  const std::vector<Form> forms = {Form::ElementString, Form::Hex,          Form::TagUri,
                                   Form::DigitalLink,   Form::AiJson,       Form::PureUri,
                                   Form::Bare,          Form::ElementString};
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"3074257BF7194E4000001A85", ""},
      {"urn:epc:id:gid:952056.2718.1414", ""},
      {"(01)80614141123458(21)6789(17)251231", "SGTIN+"},
      {"urn:epc:tag:grai-96:3.0614141.12345.400", ""},
      {"(00)106141411234567897", "SSCC+"},
  };
  for (const auto& [text, scheme] : cases) {
    const auto epc = Epc::read(text, {.scheme = scheme});
    ASSERT_TRUE(epc) << text;
    std::vector<std::string> out(forms.size(), "kept:");
    const auto first = epc->appendTo(forms, "https://example.com", out);
    bool refused = false;
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const auto alone = epc->to(forms[i], "https://example.com");
      EXPECT_EQ(out[i], "kept:" + (alone ? *alone : std::string()))
          << text << " " << kFormNames[std::size_t(forms[i])];
      refused = refused || !alone;
    }
    EXPECT_EQ(bool(first), refused) << text;
    std::array<orvanel::FieldView, orvanel::kMostFields> views;
    const auto fields = epc->fields();
    ASSERT_EQ(epc->fields(views), fields.size()) << text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(views[i].name, fields[i].name) << text;
      EXPECT_EQ(views[i].value, fields[i].value) << text;
    }
  }
}

// An EPC moved from keeps no storage and is the empty EPC, of no scheme, until it reads again;
// copies of either are what they copy.
TEST(EpcApi, AnEpcMovedFromIsEmptyUntilItReadsAgain) {
  Epc epc = *Epc::read("3074257BF7194E4000001A85");
  Epc taken = std::move(epc);
  EXPECT_EQ(taken.scheme().name, "SGTIN-96");
  EXPECT_TRUE(epc.scheme().name.empty());  // NOLINT(bugprone-use-after-move): as documented
  EXPECT_FALSE(epc.to(Form::Hex));
  EXPECT_EQ(epc.fields().size(), 0u);
  const Epc copy = epc;
  EXPECT_TRUE(copy.scheme().name.empty());
  EXPECT_TRUE(copy == epc);
  EXPECT_FALSE(copy == taken);
  ASSERT_FALSE(epc.assign("urn:epc:tag:sgtin-96:3.0614141.812345.6789"));
  EXPECT_EQ(*epc.to(Form::Hex), "3074257BF7194E4000001A85");
  EXPECT_TRUE(epc == taken);
  Epc assigned;
  assigned = copy;  // an empty EPC assigned over a full one
  EXPECT_TRUE(assigned.scheme().name.empty());
}
