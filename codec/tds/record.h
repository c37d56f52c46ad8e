// The codec's record of an EPC of any scheme: its bits with what its scheme makes of them, a
// numbered scheme's fields (epc.h) or a '+' scheme's AIs (plus.h). A text of any form becomes one
// (read_text.cpp: the form told by how the text starts; from_ais.cpp: the EPC of a list of AIs),
// which writes itself in every form its scheme has (write_form.cpp), is carried to another scheme
// of its GS1 key through its AIs (convert.cpp), or steps its serial (serial.cpp). The library's
// Epc (<orvanel/epc.hpp>) holds the bits and asks for the record when it needs one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <orvanel/epc.hpp>

#include "codec/tds/epc.h"
#include "codec/tds/gcp.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/plus.h"

namespace orvanel::tds {

// One Form for the library and its modules (<orvanel/epc.hpp>).
using orvanel::Form;
using orvanel::formNamed;
using orvanel::kFormNames;

// The form a text has by its first characters; nothing for none. A text of
// 0s and 1s alone is bits: no scheme's header is hex made of 0 and 1 only.
std::optional<Form> detectForm(std::string_view text);

// An EPC of either kind: its bits, as its scheme writes them, and the values they hold, of a
// numbered scheme (epc.h) or of a '+' scheme (plus.h): the kind is the one the variant holds.
struct Record {
  BitString bits;  // a '+' EPC's to the end of its last AI, then zeros to a whole 16-bit word
  std::variant<NumberedEpc, PlusEpc> values;
  // A '+' scheme's GS1 Company Prefix length, when the caller or the GCP table gave it: its pure
  // identity URI needs it; -1 when not known.
  int companyPrefixLength = -1;

  bool plus() const noexcept { return values.index() == 1; }
  const NumberedEpc& numbered() const {
    return *std::get_if<NumberedEpc>(&values);
  }                                                                          // when !plus()
  const PlusEpc& plusEpc() const { return *std::get_if<PlusEpc>(&values); }  // when plus()
  std::string_view schemeName() const;
  unsigned filter() const;
};

// The largest filter value the scheme's binary form holds, from its definition
// (3 bits for most, USDOD-96's 4, ADI-var's 6; TDS 1.13 section 10.1, TDS 2.x
// section 14.5); nothing for a scheme without a filter (GID-96) or unknown.
std::optional<unsigned> maxFilter(std::string_view scheme);
// The largest of every scheme's.
unsigned maxFilterOfAnyScheme();

// What a form does not say, as the library's callers give it (<orvanel/epc.hpp>); the GCP table
// is gcpOf(options) (gcp.h).
using orvanel::ReadOptions;

Result<Record> readRecord(std::string_view text, const ReadOptions& options = {});
// The same into `out`, whose storage is used again, for a caller that reads many; on a
// refusal, what `out` holds is unspecified.
std::optional<Refusal> readRecord(std::string_view text, const ReadOptions& options, Record& out);

// The same EPC as another scheme of its GS1 key (options.scheme; empty: its own) or with
// another filter (options.filter), as readRecord converts a text: through its AIs.
Result<Record> convertRecord(const Record& from, const ReadOptions& options);

// A text read (into `scratch`, whose storage is used again) and written in `form`, appended to
// `out`, as readRecord and appendForm do; but a text of AIs (element string, Digital Link, AI JSON)
// asked for in another such form, with no scheme named, needs no company prefix length: these
// forms hold the same AIs, which are checked as the EPC of their key in the first '+' scheme
// that holds them, and written from it, as they would be from the numbered EPC. `scratch` then
// holds the EPC written; on a refusal `out` is as it was and what `scratch` holds unspecified.
std::optional<Refusal> convertText(std::string_view text, const ReadOptions& options, Form form,
                                   std::string_view stem, Record& scratch, std::string& out);

// The EPC in another form. The '+' schemes have no tag URI (DoesNotFit), a pure
// identity URI (of the object, whatever the tag's encoding: TDS section 6)
// only when their company prefix length is known (MissingCompanyPrefixLength),
// and their bare identifier leaves out the AIs after the EPC;
// the schemes that are not GS1 keys (GID, USDOD, ADI) have no AIs.
Result<std::string> writeForm(const Record& epc, Form form,
                              std::string_view stem = kDefaultDigitalLinkStem);
// The same appended to `out`, which is as it was on a refusal.
std::optional<Refusal> appendForm(const Record& epc, Form form, std::string_view stem,
                                  std::string& out);

// Each of `forms` appended to the string of the same index in `out`, the AI list the AI forms
// share worked out once; a form refused leaves its string as it was, and the first refusal
// comes back.
std::optional<Refusal> appendForms(const Record& epc, std::span<const Form> forms,
                                   std::string_view stem, std::span<std::string> out);

// The EPC's Application Identifiers, as the element string, Digital Link
// and AI JSON write them.
Result<AiList> aiListOf(const Record& epc);
// The same into `out`, whose elements' storage is used again.
std::optional<Refusal> aiListOf(const Record& epc, AiList& out);

// The same EPC with its numeric serial (or serial reference, asset or
// service reference) raised by `step`, or a refusal when the field is not a
// number or the result leaves its range.
Result<Record> addToSerial(const Record& epc, std::uint64_t step);

// The scheme's own fields as TDT names them, with their values (views into
// the EPC), the filter left out.
struct Field {
  std::string_view name, value;
};
struct FieldList {
  std::array<Field, kMaxValueFields> items{};
  std::size_t size = 0;
  const Field* begin() const { return items.data(); }
  const Field* end() const { return items.data() + size; }
};
FieldList Fields(const Record& epc);

}  // namespace orvanel::tds
