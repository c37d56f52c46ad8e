// The codec's record written in each form its scheme has: its bits as hex, bits, raw URI and the
// Digital Links of EPC binary; a numbered scheme's URIs and bare identifier from its fields; a '+'
// scheme's from its AIs; and the AI forms (element string, Digital Link, AI JSON) from one list of
// AIs worked out once for all of them. Its fields and filter besides.
#include <algorithm>
#include <charconv>
#include <string>

#include "codec/tds/dl_binary.h"
#include "codec/tds/record_internal.h"

namespace orvanel::tds {

using namespace record;

namespace {

// A '+' EPC's pure identity URI: that of the first numbered scheme of its key that holds its
// value, as the company prefix length splits it.
std::optional<Refusal> appendPlusPureUri(const Record& epc, std::string& out) {
  if (epc.companyPrefixLength < 0) return refuse(RefusalKind::MissingCompanyPrefixLength);
  const auto own = std::span(epc.plusEpc().ais).first(epc.plusEpc().epcAis);
  const std::string_view key = own.empty() ? std::string_view{} : own.front().ai;
  std::optional<Refusal> first;
  for (const Scheme* s : schemes()) {
    if (s->deprecated || !isKeyOf(*s, key)) continue;
    AiList ais;
    for (const AiElement& e : own) {
      if (isKeyOf(*s, e.ai, true)) ais.push_back(e);
    }
    auto numbered = fromAiList(ais, {s->name, "0", epc.companyPrefixLength});
    if (numbered) return appendText(*numbered, Level::PureUri, out);
    if (!first) first = numbered.refusal();
  }
  return first ? *first : refuseNaming(RefusalKind::DoesNotFit, {}, "pure-uri");
}

// DoesNotFit for an AI form of a scheme that is no GS1 key (GID, USDOD, ADI).
std::optional<Refusal> noAiForms(const Record& epc, Form form) {
  if (epc.plus() || epc.numbered().scheme->level(Level::AiJson).present) return std::nullopt;
  return refuseNaming(RefusalKind::DoesNotFit, {}, std::string(kFormNames[std::size_t(form)]));
}

std::optional<Refusal> appendAiForm(const AiList& ais, Form form, std::string_view stem,
                                    std::string& out) {
  return form == Form::ElementString ? appendElementString(ais, out)
         : form == Form::DigitalLink ? appendDigitalLink(ais, stem, out)
                                     : appendAiJson(ais, out);
}

// The stem of an EPC's Digital Links: a '++' EPC's own host (TDS 2.3 section 14.5.16), else the
// one given.
std::string_view stemOf(const Record& epc, std::string_view stem, std::string& own) {
  if (!epc.plus() || epc.plusEpc().host.empty()) return stem;
  own = "https://";
  own += epc.plusEpc().host;
  return own;
}

// A form that is no AI form, written from the EPC's bits or its values.
std::optional<Refusal> appendOwnForm(const Record& epc, Form form, std::string_view stem,
                                     std::string& out) {
  switch (form) {
    case Form::Hex: appendHex(epc.bits, out); return std::nullopt;
    case Form::Bits: out += toBitText(epc.bits); return std::nullopt;
    case Form::RawUri: out += rawUri(epc.bits); return std::nullopt;
    case Form::DigitalLinkHex:
    case Form::DigitalLinkBase64:
      appendDigitalLinkBinary(
          epc.bits, form == Form::DigitalLinkHex ? EpcBinary::Hex : EpcBinary::Base64, stem, out);
      return std::nullopt;
    case Form::TagUri:
    case Form::PureUri:
    case Form::Bare:
      if (epc.plus() && form == Form::Bare) {
        out += plusBareIdentifier(epc.plusEpc());
        return std::nullopt;
      }
      if (epc.plus() && form == Form::PureUri) return appendPlusPureUri(epc, out);
      if (epc.plus()) {
        return refuseNaming(RefusalKind::DoesNotFit, {},
                            std::string(kFormNames[std::size_t(form)]));
      }
      return appendText(epc.numbered(),
                        form == Form::TagUri    ? Level::TagUri
                        : form == Form::PureUri ? Level::PureUri
                                                : Level::Bare,
                        out);
    case Form::ElementString:
    case Form::DigitalLink:
    case Form::AiJson: break;  // appendForms writes them from the AI list
  }
  return refuse(RefusalKind::UnknownForm);
}

}  // namespace

std::optional<unsigned> maxFilter(std::string_view name) {
  if (!plusSchemeNamed(name).empty()) return 7;  // TDS 2.x section 14.5.1: 3 bits
  const Scheme* s = schemeNamed(name);
  return s ? filterMaximum(*s) : std::nullopt;
}

unsigned maxFilterOfAnyScheme() {
  static const unsigned most = [] {
    unsigned m = 0;
    for (const Scheme* s : schemes()) m = std::max(m, maxFilter(s->name).value_or(0));
    return m;
  }();
  return most;
}

std::string_view Record::schemeName() const {
  if (plus()) return plusEpc().scheme;
  return numbered().scheme ? numbered().scheme->name : std::string_view{};
}

unsigned Record::filter() const {
  if (plus()) return plusEpc().filter;
  const std::string_view f = numbered().field("filter");
  unsigned value = 0;
  std::from_chars(f.data(), f.data() + f.size(), value);
  return value;
}

Result<std::string> writeForm(const Record& epc, Form form, std::string_view stem) {
  std::string out;
  if (auto r = appendForm(epc, form, stem, out)) return *r;
  return out;
}

std::optional<Refusal> appendForm(const Record& epc, Form form, std::string_view stem,
                                  std::string& out) {
  return appendForms(epc, std::span(&form, 1), stem, std::span(&out, 1));
}

std::optional<Refusal> appendForms(const Record& epc, std::span<const Form> forms,
                                   std::string_view given, std::span<std::string> out) {
  std::string own;
  const std::string_view stem = stemOf(epc, given, own);
  std::optional<Refusal> first;
  // The list's storage is the thread's, used again by every form written from it.
  thread_local AiList ais;
  std::optional<std::optional<Refusal>> listed;  // the AI list, once worked out
  const std::size_t n = std::min(forms.size(), out.size());
  // The Digital Link written with the element string before it, the list checked once for both.
  const std::size_t link =
      std::size_t(std::find(forms.begin(), forms.begin() + n, Form::DigitalLink) - forms.begin());
  bool linked = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == link && linked) continue;
    std::optional<Refusal> r;
    if (!isAiForm(forms[i])) {
      r = appendOwnForm(epc, forms[i], stem, out[i]);
    } else if (auto none = noAiForms(epc, forms[i])) {
      r = std::move(none);
    } else {
      if (!listed) listed = aiListOf(epc, ais);
      if (*listed) {
        r = **listed;
      } else if (forms[i] == Form::ElementString && link > i && link < n) {
        linked = true;
        r = appendGs1Forms(ais, stem, out[i], out[link]);
      } else {
        r = appendAiForm(ais, forms[i], stem, out[i]);
      }
    }
    if (r && !first) first = std::move(r);
  }
  return first;
}

Result<AiList> aiListOf(const Record& epc) {
  AiList out;
  if (auto r = aiListOf(epc, out)) return *r;
  return out;
}

std::optional<Refusal> aiListOf(const Record& epc, AiList& out) {
  if (!epc.plus()) return aiList(epc.numbered(), out);
  out = epc.plusEpc().ais;
  return std::nullopt;
}

FieldList Fields(const Record& epc) {
  FieldList out;
  if (epc.plus()) {
    const PlusEpc& plus = epc.plusEpc();
    for (std::size_t i = 0; i < plus.epcAis && out.size < out.items.size(); ++i) {
      out.items[out.size++] = {plusFieldName(plus, i), plus.ais[i].value};
    }
    if (!plus.host.empty() && out.size < out.items.size()) {
      out.items[out.size++] = {"hostname", plus.host};
    }
    return out;
  }
  const NumberedEpc& numbered = epc.numbered();
  const Scheme& s = *numbered.scheme;
  for (std::size_t i = 0; i < s.valueFields; ++i) {
    if (s.slots[i] != "filter") out.items[out.size++] = {s.slots[i], numbered.fields[i]};
  }
  return out;
}

}  // namespace orvanel::tds
