// Walks the generated TDT tables: a level is read by matching its tokens (literals, and fields
// checked by encoding, digits, range and character set), then its EXTRACT rules; it is written by
// its FORMAT rules, then its tokens. Every text form is read back by writing it again: only the
// canonical text of an EPC is accepted (no leading zeros, upper-case escapes, the right check
// digit). Each job has its file (epc_internal.h lists them); this one finds the schemes, by name
// and by header, and an EPC's fields by name.
#include "codec/tds/epc.h"

#include "codec/tds/epc_internal.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace numbered;

const Charset& charsetOf(const Token& t) noexcept { return kCharsets[t.charset]; }

std::optional<unsigned> filterMaximum(const Scheme& s) noexcept {
  for (const Token& t : s.level(Level::Binary).options.front().grammar) {
    if (t.kind == TokenKind::Field && s.slots[t.slot] == "filter") {
      return unsigned(t.hasRange ? t.maximum : (std::uint64_t{1} << t.bits) - 1);
    }
  }
  return std::nullopt;
}

std::span<const Scheme* const> schemes() noexcept { return tdt::kSchemes; }

const Scheme* schemeNamed(std::string_view name) noexcept {
  for (const Scheme* s : tdt::kSchemes) {
    if (equalIgnoringCase(s->name, name)) return s;
  }
  return nullptr;
}

const Scheme* schemeForHeader(unsigned header) noexcept {
  return header < 256 ? kSchemeByHeader[header] : nullptr;
}

std::string_view NumberedEpc::field(std::string_view name) const noexcept {
  if (!scheme) return {};
  for (std::size_t i = 0; i < scheme->valueFields; ++i) {
    if (scheme->slots[i] == name) return fields[i];
  }
  return {};
}

bool NumberedEpc::setField(std::string_view name, std::string_view text) {
  if (!scheme) return false;
  for (std::size_t i = 0; i < scheme->valueFields; ++i) {
    if (scheme->slots[i] == name) {
      fields[i] = std::string(text);
      option = -1;
      return true;
    }
  }
  return false;
}

}  // namespace orvanel::tds
