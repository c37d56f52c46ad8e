// TDT's rules over the slots of one EPC: SUBSTR, CONCAT and CHECKSUM, and the URI escapes of the
// text levels (TDS 1.13 Table A-1). EXTRACT rules derive an EPC's fields once a level is read;
// FORMAT rules, the fields a level writes.
#include <algorithm>

#include "codec/tds/chars.h"
#include "codec/tds/epc_internal.h"
#include "codec/tds/percent.h"

namespace orvanel::tds::numbered {

std::optional<Refusal> runRules(const Scheme& s, const LevelTable& level, bool extract,
                                Slots& slots, int companyPrefixLength) {
  for (const Rule& rule : level.rules) {
    if (rule.extract != extract) continue;
    auto number = [&](const Arg& a) -> long {
      return a.kind == ArgKind::CompanyPrefixLength ? companyPrefixLength : long{a.number};
    };
    auto text = [&](const Arg& a) {
      return a.kind == ArgKind::Literal ? a.literal : slots[a.slot];
    };
    for (std::size_t i = 0; i < rule.argc; ++i) {
      if (rule.args[i].kind == ArgKind::CompanyPrefixLength && companyPrefixLength < 0) {
        return refuse(RefusalKind::MissingCompanyPrefixLength);
      }
    }
    const std::size_t from = slots.mark();
    bool ok = true;
    std::string_view src = text(rule.args[0]);
    const Charset& set = kCharsets[rule.charset];
    switch (rule.op) {
      case Op::Substr: {
        const long start = number(rule.args[1]);
        const long count = rule.argc > 2 ? number(rule.args[2]) : long(src.size()) - start;
        if (start < 0 || count < 0 || std::size_t(start) + std::size_t(count) > src.size()) {
          return fieldRefusal(s, RefusalKind::WrongLength, rule.args[0].slot, 0, std::size_t(start),
                              src.size());
        }
        slots.refer(rule.dest, src.substr(std::size_t(start), std::size_t(count)));
        continue;
      }
      case Op::Concat:
        for (std::size_t i = 0; i < rule.argc; ++i) ok = ok && slots.append(text(rule.args[i]));
        break;
      case Op::Checksum:
        if (!std::all_of(src.begin(), src.end(), isDigit)) {
          return fieldRefusal(s, RefusalKind::BadCharacter, rule.args[0].slot, 0);
        }
        ok = slots.push(char('0' + checkDigit(src)));
        break;
      case Op::UrnEncode:
        // TDS 1.13 Table A-1: what the URI may not hold as itself, it writes as %XX.
        ok = percentEncode(
            src, [&](unsigned char c) { return set.plain(c); },
            [&](char c) { return slots.push(c); });
        break;
      case Op::UrnDecode: {
        const std::size_t bad = percentDecode(src, [&](char c) { return slots.push(c); });
        if (bad == kPercentFull) ok = false;
        if (bad < src.size())
          return fieldRefusal(s, RefusalKind::Malformed, rule.args[0].slot, bad);
        break;
      }
    }
    if (!ok) {  // more than the slots' arena holds
      Refusal r = fieldRefusal(s, RefusalKind::WrongLength, rule.dest, 0, 0, kSlotArenaBytes);
      r.length = src.size();
      return r;
    }
    slots.finish(rule.dest, from);
  }
  return std::nullopt;
}

}  // namespace orvanel::tds::numbered
