// What the files of the codec's record (record.h) share: making a record from a numbered
// scheme's fields or a '+' scheme's AIs (from_ais.cpp), a text read in a form already told
// (read_text.cpp), a record carried to the scheme or filter asked for (convert.cpp), and the AI
// forms (write_form.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "codec/tds/record.h"
#include "codec/tds/refuse.h"

namespace orvanel::tds::record {

// ---- from_ais.cpp ----

// A numbered EPC's record: its bits `read`, when it was read from them (fixed-length schemes),
// else its encoding.
std::optional<Refusal> keepBits(Record& out, const BitString* read);
Result<Record> fromNumbered(Result<NumberedEpc> epc, const BitString* read = nullptr);
// A '+' EPC of the AIs, in the order the GS1 forms write them; a '++' scheme's hostname `host`.
Result<Record> plusFromAis(std::string_view scheme, unsigned filter, const AiList& ais,
                           std::string_view host = {});
// A list of AIs as the EPC of `scheme` (empty: the first of its key's schemes that takes it,
// numbered before '+'). `lengthless`: where the company prefix length is not known, the first
// '+' scheme that takes it, which needs none.
Result<Record> fromAis(const AiList& ais, std::string_view scheme, unsigned filter, int gcpLength,
                       const GcpTable* gcp, std::string_view host = {}, bool lengthless = false);
// The company prefix length the table gives the key's value; -1 for none.
int lookUpCompanyPrefixLength(const GcpTable* gcp, std::string_view ai, std::string_view value);
// MissingCompanyPrefixLength for the key, told apart when the table lists its prefix with none.
Refusal missingLength(const GcpTable* gcp, std::string_view ai, std::string_view value);
// A '+' EPC's company prefix length, which its pure identity URI needs: the options', or the
// table's for its key.
void learnCompanyPrefixLength(Record& epc, const ReadOptions& o);
// The scheme so named in any letter case, as its definition spells it.
Result<std::string_view> wantedScheme(std::string_view name);
// Whether the scheme's AIs start with `ai` (its key), or with `anywhere`, hold it.
bool isKeyOf(const Scheme& s, std::string_view ai, bool anywhere = false);

// ---- read_text.cpp ----

// The text in its form as the scheme `wanted` ("" for any); `lengthless` as fromAis takes it.
Result<Record> parseAs(Form form, std::string_view text, const ReadOptions& o,
                       std::string_view wanted, bool lengthless = false);

// ---- convert.cpp ----

// The record as the scheme wanted (empty: its own) with the filter the options ask for.
Result<Record> convertTo(Record epc, std::string_view wanted, const ReadOptions& o);

// ---- write_form.cpp ----

// The element string, Digital Link and AI JSON.
constexpr bool isAiForm(Form form) {
  return form == Form::ElementString || form == Form::DigitalLink || form == Form::AiJson;
}

}  // namespace orvanel::tds::record
