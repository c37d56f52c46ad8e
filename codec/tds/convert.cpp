// One EPC as another scheme of its GS1 key, carried through its Application Identifiers, or with
// another filter; and a text read and written in another form in one call, the AI forms into one
// another without a company prefix length.
#include <string>

#include "codec/tds/record_internal.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace record;

namespace {

// The EPC as `scheme` (or its own) with the filter asked for.
Result<Record> convert(const Record& from, std::string_view scheme, const ReadOptions& o) {
  const unsigned filter = o.filter.value_or(from.filter());
  if (o.filter) {
    const auto most = maxFilter(scheme);
    if (!most) return refuseNaming(RefusalKind::DoesNotFit, "filter", std::string(scheme));
    if (filter > *most) {
      Refusal r = refuse(RefusalKind::OutOfRange, "filter");
      r.maximum = *most;
      return r;
    }
  }
  if (equalIgnoringCase(scheme, from.schemeName()) && !from.plus()) {
    NumberedEpc epc = from.numbered();
    if (!epc.setField("filter", std::to_string(filter)) && o.filter) {
      return refuse(RefusalKind::DoesNotFit, "filter");
    }
    return fromNumbered(epc);
  }
  auto ais = aiListOf(from);
  if (!ais) return ais.refusal();
  int gcpLength = o.companyPrefixLength;
  if (gcpLength < 0 && !from.plus()) {
    const std::string_view prefix = from.numbered().field("gs1companyprefix");
    if (!prefix.empty()) gcpLength = int(prefix.size());
  }
  return fromAis(*ais, scheme, filter, gcpLength, gcpOf(o),
                 from.plus() ? std::string_view(from.plusEpc().host) : std::string_view{});
}

}  // namespace

Result<Record> record::convertTo(Record epc, std::string_view wanted, const ReadOptions& o) {
  const bool otherScheme = !wanted.empty() && wanted != epc.schemeName();
  const bool otherFilter = o.filter && *o.filter != epc.filter();
  if (!otherScheme && !otherFilter) return epc;
  return convert(epc, wanted.empty() ? epc.schemeName() : wanted, o);
}

Result<Record> convertRecord(const Record& from, const ReadOptions& o) {
  std::string_view wanted = {};
  if (!o.scheme.empty()) {
    auto named = wantedScheme(o.scheme);
    if (!named) return named.refusal();
    wanted = *named;
  }
  auto epc = convertTo(from, wanted, o);
  if (epc && epc->companyPrefixLength < 0) {
    ReadOptions known = o;
    if (known.companyPrefixLength < 0) known.companyPrefixLength = from.companyPrefixLength;
    learnCompanyPrefixLength(*epc, known);
  }
  return epc;
}

std::optional<Refusal> convertText(std::string_view text, const ReadOptions& o, Form form,
                                   std::string_view stem, Record& scratch, std::string& out) {
  auto refused = readRecord(text, o, scratch);
  if (!refused) return appendForm(scratch, form, stem, out);
  if (refused->kind != RefusalKind::MissingCompanyPrefixLength || !o.scheme.empty() ||
      !isAiForm(form)) {
    return refused;
  }
  const auto from = detectForm(text);
  if (!from || !isAiForm(*from)) return refused;
  auto epc = parseAs(*from, text, o, {}, true);
  if (!epc) return epc.refusal();
  scratch = std::move(*epc);
  return appendForm(scratch, form, stem, out);
}

}  // namespace orvanel::tds
