// The GS1 Application Identifiers of a numbered EPC (TDT's GS1_AI_JSON level), written by its
// FORMAT rules and tokens, each AI starting an element; and an EPC made from an AI list, by the
// option of the company prefix length given, read back to check its check digits.
#include <algorithm>

#include "codec/tds/epc_internal.h"

namespace orvanel::tds {

using namespace numbered;

Result<AiList> aiList(const NumberedEpc& epc) {
  AiList out;
  if (auto r = aiList(epc, out)) return *r;
  return out;
}

std::optional<Refusal> aiList(const NumberedEpc& epc, AiList& out) {
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  const Scheme& s = *epc.scheme;
  const LevelTable& level = s.level(Level::AiJson);
  if (!level.present) return refuse(RefusalKind::UnknownForm);
  Slots slots(s);
  fromEpc(epc, slots);
  int index = 0;
  if (auto r = findOption(epc, slots, index)) return *r;
  if (auto r = runRules(s, level, false, slots, companyPrefixLength(s, slots))) return *r;
  std::size_t n = 0;  // elements of `out` written; those past n are storage to use again
  std::string_view absent;
  auto dropAbsent = [&] {
    if (n > 0 && !absent.empty() && out[n - 1].value == absent) --n;
  };
  for (const Token& t : level.options[std::size_t(index)].grammar) {
    if (t.kind == TokenKind::AiStart) {
      dropAbsent();
      if (n == out.size()) out.emplace_back();
      out[n].ai.assign(t.literal);
      out[n++].value.clear();
      absent = t.absentValue;
    } else if (n > 0) {
      out[n - 1].value += t.kind == TokenKind::Literal ? t.literal : slots[t.slot];
    }
  }
  dropAbsent();
  out.resize(n);
  return std::nullopt;
}

Result<NumberedEpc> fromAiList(const AiList& ais, const ParseOptions& options) {
  const Scheme* s = schemeNamed(options.scheme);
  if (!s) {
    Refusal r = refuse(RefusalKind::UnknownScheme);
    r.detail = std::string(options.scheme);
    return r;
  }
  const LevelTable& level = s->level(Level::AiJson);
  if (!level.present) return refuse(RefusalKind::UnknownForm);
  if (options.companyPrefixLength < 0) return refuse(RefusalKind::MissingCompanyPrefixLength);
  int index = 0;
  if (auto r = optionByCompanyPrefix(level, options.companyPrefixLength, index)) return *r;
  const auto& tokens = level.options[std::size_t(index)].parse;
  // Each AI the scheme takes, and no other.
  for (const AiElement& e : ais) {
    const bool known = std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) {
      return t.kind == TokenKind::AiStart && t.literal == e.ai;
    });
    if (!known) {
      Refusal r = refuse(RefusalKind::UnknownAi);
      r.detail = e.ai;
      return r;
    }
  }
  Slots slots(*s);
  for (std::size_t k = 0; k < tokens.size();) {
    const auto element = std::find_if(
        ais.begin(), ais.end(), [&](const AiElement& e) { return e.ai == tokens[k].literal; });
    if (element == ais.end() && tokens[k].absentValue.empty()) {
      Refusal r = refuse(RefusalKind::UnknownAi);
      r.detail = std::string(tokens[k].literal);
      r.field = "missing";
      return r;
    }
    const std::string_view ai = tokens[k].literal;
    const std::string_view value =
        element != ais.end() ? std::string_view(element->value) : tokens[k].absentValue;
    std::size_t pos = 0;
    for (++k; k < tokens.size() && tokens[k].kind != TokenKind::AiStart; ++k) {
      const Token& t = tokens[k];
      if (t.kind == TokenKind::Literal) {
        if (value.substr(pos, t.literal.size()) != t.literal) {
          Refusal r = refuse(RefusalKind::Malformed, {}, pos);
          r.detail = std::string(ai);
          return r;
        }
        pos += t.literal.size();
        continue;
      }
      const bool last = k + 1 == tokens.size() || tokens[k + 1].kind == TokenKind::AiStart;
      const std::size_t n = last || t.length < 0
                                ? value.size() - pos
                                : std::min(value.size() - pos, std::size_t(t.length));
      if (auto r = checkText(*s, t, value.substr(pos, n), pos)) {
        r->detail = std::string(ai);
        return *r;
      }
      slots.refer(t.slot, value.substr(pos, n));
      pos += n;
    }
  }
  if (auto r = runRules(*s, level, true, slots, options.companyPrefixLength)) return *r;
  auto epc = finishText(*s, slots, options.filter, {}, nullptr);
  if (!epc) return epc;
  // The check digits and every value as the EPC writes them again.
  auto again = aiList(*epc);
  if (!again) return again.refusal();
  for (const AiElement& e : *again) {
    const auto given =
        std::find_if(ais.begin(), ais.end(), [&](const AiElement& g) { return g.ai == e.ai; });
    if (given != ais.end() && given->value != e.value) {
      const auto diff =
          std::mismatch(e.value.begin(), e.value.end(), given->value.begin(), given->value.end());
      Refusal r =
          refuse(RefusalKind::BadCheckDigit, {}, std::size_t(diff.second - given->value.begin()));
      r.detail = e.ai;
      if (diff.first != e.value.end()) r.maximum = std::uint64_t(*diff.first - '0');
      return r;
    }
  }
  return epc;
}

}  // namespace orvanel::tds
