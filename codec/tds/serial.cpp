// The same EPC with its serial stepped, for a batch: the numeric field a numbered scheme counts
// up (serial, serial reference, asset or service reference), or the number in a '+' scheme's AI,
// its check digit written anew.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "codec/tds/chars.h"
#include "codec/tds/record_internal.h"

namespace orvanel::tds {

using namespace record;

namespace {

// The fields whose numbers a batch counts up, in the order they are looked for.
constexpr std::array<std::string_view, 5> kSerialFields = {"serial", "serialref", "indassetref",
                                                           "cpiserial", "serviceref"};

// A decimal text raised by `step`, as wide as it was when it had leading zeros.
std::optional<std::string> addDecimal(std::string_view text, std::uint64_t step) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value > UINT64_MAX - step) {
    return std::nullopt;
  }
  std::string out = std::to_string(value + step);
  if (text.size() > 1 && text[0] == '0' && out.size() < text.size()) {
    out.insert(0, text.size() - out.size(), '0');
  }
  return out;
}

// The number a '+' EPC's batch counts up, in the value of its AI: from `start` (after the
// company prefix too, where `afterCompanyPrefix`), up to a check digit where the key ends in one,
// which is written anew.
struct PlusSerial {
  std::string_view ai;
  std::size_t start;
  bool afterCompanyPrefix, checkDigit;
};

constexpr PlusSerial kPlusSerials[] = {
    {"8011", 0, false, false},  // CPI+'s serial
    {"255", 13, false, false},  // SGCN+'s serial, after the 13-digit GCN
    {"00", 1, true, true},      // SSCC+'s serial reference, after the extension digit
    {"8018", 0, true, true},    // GSRN+'s service reference
};

Result<Record> addToPlusSerial(const Record& from, std::uint64_t step) {
  PlusEpc epc = from.plusEpc();
  for (std::size_t i = 0; i < epc.epcAis; ++i) {
    AiElement& e = epc.ais[i];
    const auto* serial = std::find_if(std::begin(kPlusSerials), std::end(kPlusSerials),
                                      [&](const PlusSerial& p) { return p.ai == e.ai; });
    if (serial == std::end(kPlusSerials)) continue;
    if (serial->afterCompanyPrefix && from.companyPrefixLength < 0) {
      return refuse(RefusalKind::MissingCompanyPrefixLength);
    }
    const std::size_t at =
        serial->start + (serial->afterCompanyPrefix ? std::size_t(from.companyPrefixLength) : 0);
    const std::size_t end = e.value.size() - (serial->checkDigit ? 1 : 0);
    if (at >= end) continue;
    const std::string_view digits = std::string_view(e.value).substr(at, end - at);
    auto raised = addDecimal(digits, step);
    if (!raised || (serial->checkDigit && raised->size() != digits.size())) {
      return refuse(RefusalKind::OutOfRange, std::string(e.ai));
    }
    e.value = e.value.substr(0, at) + *raised;
    if (serial->checkDigit) e.value += char('0' + checkDigit(e.value));
    auto next = plusFromAis(epc.scheme, epc.filter, epc.ais, epc.host);
    if (next) next->companyPrefixLength = from.companyPrefixLength;
    return next;
  }
  return refuseNaming(RefusalKind::DoesNotFit, "serial", std::string(from.schemeName()));
}

}  // namespace

Result<Record> addToSerial(const Record& from, std::uint64_t step) {
  if (from.plus()) return addToPlusSerial(from, step);
  const Scheme& s = *from.numbered().scheme;
  for (std::string_view name : kSerialFields) {
    const auto slot = std::find(s.slots.begin(), s.slots.begin() + s.valueFields, name);
    if (slot == s.slots.begin() + s.valueFields) continue;
    // The field's binary token: its own, or that of the Numeric String that keeps its leading
    // zeros (GDTI-113's and SGCN-96's serial, "prependedserial").
    const auto& grammar = s.level(Level::Binary).options.front().grammar;
    const auto token = std::find_if(grammar.begin(), grammar.end(), [&](const Token& t) {
      const std::string_view field = s.slots[t.slot];
      return t.kind == TokenKind::Field &&
             (field == name || (field.starts_with("prepended") && field.substr(9) == name));
    });
    if (token == grammar.end() ||
        (token->encoding != Encoding::Integer && token->encoding != Encoding::NumericString)) {
      break;
    }
    auto raised = addDecimal(from.numbered().field(name), step);
    if (!raised) return refuse(RefusalKind::OutOfRange, std::string(name));
    NumberedEpc epc = from.numbered();
    epc.setField(name, *raised);
    return fromNumbered(epc);
  }
  return refuseNaming(RefusalKind::DoesNotFit, "serial", std::string(s.name));
}

}  // namespace orvanel::tds
