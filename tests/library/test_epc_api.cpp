// The C++ interface as a program sees it: a scheme's forms are the ones it writes, and an EPC
// becomes another scheme of its key.
#include <gtest/gtest.h>

#include <orvanel/epc.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vectors.h"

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

// GS1's published EPCs through the public API alone, to hold the library to them whatever lies
// behind it (vectors.h). Annex E's: read from its hex, its tag URI, its pure identity URI (with its
// scheme and filter) and its element string (with its scheme, filter and company prefix length),
// one EPC, which writes each of them back.
using orvanel::testing::kAnnexE;
using orvanel::testing::kTranslatorPlus;
using orvanel::testing::Published;

// The hex as the library writes it: zeros to whole 16-bit words.
std::string wordPadded(std::string_view hex) {
  std::string out(hex);
  out.resize((out.size() + 3) / 4 * 4, '0');
  return out;
}

TEST(EpcApi, AnnexEExamplesReadFromEachFormAreOneEpc) {
  for (const Published& p : kAnnexE) {
    SCOPED_TRACE(std::string(p.scheme));
    const auto epc = Epc::read(p.hex);
    ASSERT_TRUE(epc) << orvanel::describe(epc.refusal());
    EXPECT_EQ(epc->scheme().name, p.scheme);
    EXPECT_EQ(*epc->to(Form::Hex), wordPadded(p.hex));
    EXPECT_EQ(*epc->to(Form::TagUri), p.tagUri);
    EXPECT_EQ(*epc->to(Form::PureUri), p.pureUri);
    if (!p.elementString.empty()) {
      EXPECT_EQ(*epc->to(Form::ElementString), p.elementString);
    }
    // The company prefix is the pure identity URI's first part; the filter the tag URI's.
    const std::string_view body = p.pureUri.substr(p.pureUri.rfind(':') + 1);
    const int length = int(body.find('.'));
    ReadOptions options{.scheme = p.scheme, .companyPrefixLength = length};
    if (epc->scheme().hasFilter) options.filter = epc->filter();
    std::vector<std::string_view> texts = {p.tagUri, p.pureUri};
    if (!p.elementString.empty()) texts.push_back(p.elementString);
    for (const std::string_view text : texts) {
      const auto again = Epc::read(text, text == p.tagUri ? ReadOptions{} : options);
      ASSERT_TRUE(again) << text << ": " << orvanel::describe(again.refusal());
      EXPECT_EQ(*again, *epc) << text;
    }
  }
}

// The '+' EPCs as GS1's TDT 2.2 demonstration translator writes them: read from the hex, and made
// from the element string with the scheme and filter.
TEST(EpcApi, PlusEpcsAsGs1sTranslatorWritesThem) {
  for (const auto& c : kTranslatorPlus) {
    SCOPED_TRACE(std::string(c.elementString));
    const auto read = Epc::read(c.hex);
    ASSERT_TRUE(read) << orvanel::describe(read.refusal());
    EXPECT_EQ(read->scheme().name, c.scheme);
    EXPECT_EQ(read->filter(), c.filter);
    // The same AIs, in the order the codec writes them (DSGTIN+'s date AI first).
    const auto pieces = [](std::string_view text) {
      std::vector<std::string_view> out;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = std::min(text.find('(', at + 1), text.size());
        out.push_back(text.substr(at, next - at));
        at = next;
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    EXPECT_EQ(pieces(*read->to(Form::ElementString)), pieces(c.elementString));
    const auto made = Epc::read(c.elementString, {.scheme = c.scheme, .filter = c.filter});
    ASSERT_TRUE(made) << orvanel::describe(made.refusal());
    EXPECT_EQ(*made->to(Form::Hex), wordPadded(c.hex));
    EXPECT_EQ(*made, *read);
  }
}

// An Epc is a value: a copy is equal and its own, a move leaves the empty EPC (of no scheme,
// which writes nothing) that reads again, and one Epc read into again and again holds each EPC.
TEST(EpcApi, AnEpcIsAValue) {
  const std::string_view sgtin = "3074257BF7194E4000001A85", sscc = "3174257BF4499602D2000000";
  Epc a = *Epc::read(sgtin);
  Epc b = a;
  EXPECT_EQ(a, b);
  ASSERT_FALSE(b.assign(sscc));
  EXPECT_NE(a, b);
  EXPECT_EQ(*a.to(Form::Hex), sgtin);
  Epc c = std::move(b);
  EXPECT_EQ(*c.to(Form::Hex), sscc);
  EXPECT_TRUE(b.scheme().name.empty());  // NOLINT: the moved-from EPC is the empty one
  EXPECT_EQ(b.to(Form::Hex).refusal().kind, RefusalKind::UnknownScheme);
  EXPECT_EQ(b, Epc());
  ASSERT_FALSE(b.assign(sgtin));
  EXPECT_EQ(b, a);
  c = a;
  EXPECT_EQ(c, a);
  Epc reused;
  for (const Published& p : kAnnexE) {
    ASSERT_FALSE(reused.assign(p.hex)) << p.scheme;
    EXPECT_EQ(reused, *Epc::read(p.hex)) << p.scheme;
  }
  // A refusal says why, and reading again after one works.
  const auto refused = reused.assign("3074257BF7194E4000001A8G");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, RefusalKind::UnknownForm);
  ASSERT_FALSE(reused.assign(sgtin));
  EXPECT_EQ(reused, a);
}

// Why a text is no EPC, as data, through the public API: its kind, field and place (a byte of
// the text, or a bit of the binary), for every kind of form; the same table the Python module is
// held to.
TEST(EpcApi, RefusalsSayWhyAndWhere) {
  const struct {
    std::string_view text;
    RefusalKind kind;
    std::string_view field;
    std::size_t position;
  } cases[] = {
      {"", RefusalKind::UnknownForm, "", 0},
      {"30", RefusalKind::WrongLength, "", 0},
      {"3074257BF7194E4000001A8G", RefusalKind::UnknownForm, "", 0},
      {"FF74257BF7194E4000001A85", RefusalKind::UnknownHeader, "", 0},
      {"urn:epc:tag:sgtin-96:3.0614141.812345.274877906944", RefusalKind::OutOfRange, "serial", 38},
      {"urn:epc:tag:sgtin-96:3.0614141.812345.06789", RefusalKind::Malformed, "serial", 0},
      {"urn:epc:tag:sgtin-96:8.0614141.812345.6789", RefusalKind::BadCharacter, "filter", 21},
      {"urn:epc:tag:sgtin-97:3.0614141.812345.1", RefusalKind::UnknownScheme, "", 0},
      {"urn:epc:tag:sgtin-96:3.0614141.812345", RefusalKind::Malformed, "", 37},
      {"(01)80614141123459(21)6789", RefusalKind::BadCheckDigit, "01", 17},
      {"(01)80614141123458(21)6789", RefusalKind::MissingCompanyPrefixLength, "", 0},
      {"(01)80614141123458(21)6789(21)6790", RefusalKind::DuplicateEntry, "21", 27},
      {"(99)1", RefusalKind::UnknownAi, "missing", 0},
      {R"({"01":1})", RefusalKind::Malformed, "", 6},
      {R"({"01":"80614141123458","01":"80614141123458"})", RefusalKind::DuplicateEntry, "01", 24},
      {"urn:epc:raw:96.x3074257BF7194E4000001A8", RefusalKind::WrongLength, "", 16},
      {"3774257BF40C0E59B2C2BF10000000000000000000F", RefusalKind::NonZeroPadding, "serial", 168},
      {"https://id.gs1.org/eh30164596f40c0e5cbe991a8", RefusalKind::WrongLength, "eh", 21},
      {"https://id.gs1.org/21/6789/01/80614141123458", RefusalKind::Malformed, "21", 19},
      {"F901A6141412345678908000", RefusalKind::OutOfRange, "00", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto epc = Epc::read(c.text);
    ASSERT_FALSE(epc);
    EXPECT_EQ(epc.refusal().kind, c.kind) << orvanel::describe(epc.refusal());
    EXPECT_EQ(epc.refusal().field, c.field);
    EXPECT_EQ(epc.refusal().position, c.position);
    // Read into an Epc that holds one, the same refusal.
    Epc reused = *Epc::read("3074257BF7194E4000001A85");
    const auto again = reused.assign(c.text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, c.kind);
    EXPECT_EQ(again->position, c.position);
  }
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
    std::string values = "kept";
    const auto fields = epc->fields();
    ASSERT_EQ(epc->fields(views, values), fields.size()) << text;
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

namespace {

// writeTo() writes what to() writes into the caller's buffer when it fits, and else only says how
// long the form is, the buffer untouched: by SGTIN-96's own road and by the record's, for buffers
// of every size around the form's length.
TEST(EpcApi, AFormIsWrittenIntoABufferWhenItFits) {
  const struct {
    std::string_view text;
    Form form;
  } cases[] = {
      {"3074257BF7194E4000001A85", Form::TagUri},
      {"3074257BF7194E4000001A85", Form::Hex},
      {"3074257BF7194E4000001A85", Form::DigitalLink},
      {"urn:epc:tag:sgtin-198:3.0614141.712345.32a%2Fb", Form::PureUri},
      {"urn:epc:tag:sgtin-198:3.0614141.712345.32a%2Fb", Form::ElementString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::string(kFormNames[std::size_t(c.form)]));
    const auto epc = Epc::read(c.text);
    ASSERT_TRUE(epc);
    const std::string form = *epc->to(c.form);
    for (std::size_t size = form.size() - 2; size <= 100; ++size) {
      std::string buffer(size, '#');
      const auto length = epc->writeTo(c.form, orvanel::kDefaultDigitalLinkStem, buffer);
      ASSERT_TRUE(length);
      EXPECT_EQ(*length, form.size());
      EXPECT_EQ(buffer, size >= form.size() ? form + std::string(size - form.size(), '#')
                                            : std::string(size, '#'))
          << size;
    }
  }
  const auto gid = Epc::read("urn:epc:tag:gid-96:95100000.12345.400");
  ASSERT_TRUE(gid);
  std::array<char, 64> buffer{};
  const auto refused = gid->writeTo(Form::ElementString, orvanel::kDefaultDigitalLinkStem, buffer);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.refusal().kind, RefusalKind::DoesNotFit);
}

}  // namespace
