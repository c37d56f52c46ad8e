// The text levels: the tag URI, the pure identity URI and the bare identifier. A level is written
// by its FORMAT rules, then its tokens, with the option the binary level takes; it is read by
// matching its tokens (literals, and fields checked as text), then its EXTRACT rules, and read
// back by writing it again: only the canonical text of an EPC is accepted (no leading zeros,
// upper-case escapes, the right check digit).
#include <algorithm>

#include "codec/tds/epc_internal.h"
#include "codec/tds/percent.h"
#include "codec/text.h"

namespace orvanel::tds::numbered {
namespace {

// ---- written ----

// The level of the EPC appended to `out`, by the option of its binary form.
std::optional<Refusal> appendLevel(const NumberedEpc& epc, Level which, std::string& out) {
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  const Scheme& s = *epc.scheme;
  const LevelTable& level = s.level(which);
  if (!level.present) return refuse(RefusalKind::UnknownForm, {}, 0);
  // An EPC whose option is known, of a level that derives no field from others but by URI
  // escapes (TDS 1.13 Table A-1), is written from its own fields, escaped as they are written.
  static const auto kOnlyEscapes = [] {
    std::array<std::array<bool, kLevels>, 256> all{};
    for (const Scheme* scheme : tdt::kSchemes) {
      for (std::size_t l = 0; l < kLevels; ++l) {
        const auto& rules = scheme->level(Level(l)).rules;
        all[scheme->header][l] = std::all_of(rules.begin(), rules.end(), [&](const Rule& r) {
          return r.extract ||
                 (r.op == Op::UrnEncode && r.dest >= scheme->valueFields &&
                  r.args[0].kind == ArgKind::Slot && r.args[0].slot < scheme->valueFields);
        });
      }
    }
    return all;
  }();
  if (epc.option >= 0 && kOnlyEscapes[s.header][std::size_t(which)]) {
    const auto& grammar = level.options[std::size_t(epc.option)].grammar;
    // The escaped field and its character set behind a token no field stands for.
    auto escaped = [&](const Token& t) -> std::pair<std::string_view, const Charset*> {
      for (const Rule& r : level.rules) {
        if (!r.extract && r.dest == t.slot)
          return {epc.fields[r.args[0].slot], &kCharsets[r.charset]};
      }
      return {};
    };
    // Room for the most it can take (each escaped character %XX), cut to size once written.
    std::size_t size = out.size();
    for (const Token& t : grammar) {
      if (t.kind == TokenKind::Literal) {
        size += t.literal.size();
      } else if (t.slot < s.valueFields) {
        size += epc.fields[t.slot].size();
      } else if (const auto e = escaped(t); e.second) {
        size += 3 * e.first.size();
      }
    }
    const std::size_t from = out.size();
    out.resize(size);
    char* at = out.data() + from;
    for (const Token& t : grammar) {
      if (t.kind == TokenKind::Literal) {
        at = copyShort(t.literal, at);
      } else if (t.slot < s.valueFields) {
        at = copyShort(epc.fields[t.slot], at);
      } else if (const auto e = escaped(t); e.second) {
        const Charset& set = *e.second;
        percentEncode(
            e.first, [&](unsigned char c) { return set.plain(c); },
            [&](char c) {
              *at++ = c;
              return true;
            });
      }
    }
    out.resize(std::size_t(at - out.data()));
    return std::nullopt;
  }
  Slots slots(s);
  fromEpc(epc, slots);
  int index = 0;
  if (auto r = findOption(epc, slots, index)) return *r;  // each form holds what the binary can
  const int gcp = companyPrefixLength(s, slots);
  if (auto r = runRules(s, level, false, slots, gcp)) return *r;
  auto text = [&](const Token& t) {
    return t.kind == TokenKind::Literal ? t.literal : slots[t.slot];
  };
  const auto& grammar = level.options[std::size_t(index)].grammar;
  std::size_t size = out.size();
  for (const Token& t : grammar) size += text(t).size();
  out.reserve(size);
  for (const Token& t : grammar) out += text(t);  // the grammar starts with the prefix
  return std::nullopt;
}

Result<std::string> writeLevel(const NumberedEpc& epc, Level which) {
  std::string out;
  if (auto r = appendLevel(epc, which, out)) return *r;
  return out;
}

// ---- read ----

// Reads `text` (after the level's prefix) by one option's parse tokens into slots.
std::optional<Refusal> readText(const Scheme& s, const Option& option, std::string_view text,
                                std::size_t offset, Slots& slots, std::size_t& reached) {
  std::size_t pos = 0;
  const auto& tokens = option.parse;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    reached = pos;
    if (t.kind == TokenKind::Literal) {
      if (text.substr(pos, t.literal.size()) != t.literal) {
        return refuse(RefusalKind::Malformed, {}, offset + pos);
      }
      pos += t.literal.size();
      continue;
    }
    std::size_t end = text.size();
    if (t.length >= 0 && k + 1 < tokens.size()) {
      end = std::min(text.size(), pos + std::size_t(t.length));
    } else if (k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Literal) {
      end = text.find(tokens[k + 1].literal, pos);
      if (end == std::string_view::npos)
        return refuse(RefusalKind::Malformed, {}, offset + text.size());
    }
    const std::string_view field = text.substr(pos, end - pos);
    if (auto r = checkText(s, t, field, offset + pos)) return r;
    slots.refer(t.slot, field);
    pos = end;
  }
  if (pos != text.size()) return refuse(RefusalKind::Malformed, {}, offset + pos);
  return std::nullopt;
}

// Where `text` differs from what the EPC writes, `written`, or npos: an escape triplet of either
// case reads as the character it escapes, which the writer writes plain or as its own upper-case
// triplet (TDS 1.13 section 5 and Table A-1).
std::size_t firstDifference(std::string_view written, std::string_view text) {
  auto next = [](std::string_view s, std::size_t& i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      const int c = hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]);
      i += 3;
      return c;
    }
    return int(static_cast<unsigned char>(s[i++]));
  };
  std::size_t w = 0, t = 0;
  while (w < written.size() && t < text.size()) {
    const std::size_t at = t;
    if (next(written, w) != next(text, t)) return at;
  }
  return w == written.size() && t == text.size() ? std::string_view::npos : t;
}

}  // namespace

Result<NumberedEpc> finishText(const Scheme& s, Slots& slots, std::string_view filter,
                               std::string_view text,
                               Result<std::string> (*written)(const NumberedEpc&)) {
  const std::size_t f = slotNamed(s, "filter");
  if (f < s.valueFields && slots[f].empty()) {
    // The caller's filter, for a form that carries none.
    const auto most = filterMaximum(s).value_or(0);
    const auto value = parseDecimal(filter);
    if (!value || *value > most) return fieldRefusal(s, RefusalKind::OutOfRange, f, 0, 0, most);
    slots.refer(f, filter);
  }
  NumberedEpc epc = toEpc(s, slots);
  Slots check(s);
  fromEpc(epc, check);
  int index = 0;
  if (auto bits = encodeOption(s, check, index); !bits) return bits.refusal();
  epc.option = index;
  if (!written) return epc;
  auto again = written(epc);
  if (!again) return again.refusal();
  if (const std::size_t at = firstDifference(*again, text); at != std::string_view::npos) {
    return refuse(RefusalKind::Malformed, {}, at);
  }
  return epc;
}

namespace {

// The text read by the scheme's level: the EPC of the first option that reads it and writes it
// again, or else the refusal of the option that reached furthest (of two, the later).
Result<NumberedEpc> parseLevel(const Scheme& s, Level which, std::string_view text,
                               const ParseOptions& o,
                               Result<std::string> (*written)(const NumberedEpc&)) {
  const LevelTable& level = s.level(which);
  std::optional<Refusal> best;
  std::size_t furthest = 0;
  for (const Option& option : level.options) {
    Slots slots(s);
    std::size_t reached = 0;
    auto r = readText(s, option, text, 0, slots, reached);
    int gcp = o.companyPrefixLength;
    if (!r && s.companyPrefixOptions && gcp < 0 && which != Level::Bare) gcp = int(option.key);
    if (!r && s.companyPrefixOptions && gcp >= 0 && unsigned(gcp) != option.key) continue;
    if (!r) r = runRules(s, level, true, slots, gcp);
    if (!r) {
      auto epc = finishText(s, slots, o.filter, text, written);
      if (epc) return epc;
      r = epc.refusal();
      reached = text.size() + 1;
    }
    if (!best || reached >= furthest) {
      best = r;
      furthest = reached;
    }
  }
  if (!best) return refuse(RefusalKind::MissingCompanyPrefixLength);
  return *best;
}

}  // namespace
}  // namespace orvanel::tds::numbered

namespace orvanel::tds {

using namespace numbered;

Result<std::string> pureIdentityUri(const NumberedEpc& epc) {
  return writeLevel(epc, Level::PureUri);
}
Result<std::string> tagUri(const NumberedEpc& epc) { return writeLevel(epc, Level::TagUri); }
Result<std::string> bareIdentifier(const NumberedEpc& epc) { return writeLevel(epc, Level::Bare); }

std::optional<Refusal> appendText(const NumberedEpc& epc, Level level, std::string& out) {
  if (level != Level::PureUri && level != Level::TagUri && level != Level::Bare) {
    return refuse(RefusalKind::UnknownForm);
  }
  return appendLevel(epc, level, out);
}

Result<NumberedEpc> parseUri(std::string_view text, const ParseOptions& options) {
  if (text.starts_with(kRawPrefix)) return parseRaw(text);
  const bool tag = text.starts_with("urn:epc:tag:");
  if (!tag && !text.starts_with("urn:epc:id:")) return refuse(RefusalKind::UnknownForm);
  const Level which = tag ? Level::TagUri : Level::PureUri;
  std::optional<Refusal> first;
  for (const Scheme* s : tdt::kSchemes) {
    if (!text.starts_with(s->level(which).prefix)) continue;
    if (!tag && !options.scheme.empty() && !equalIgnoringCase(options.scheme, s->name)) continue;
    if (!tag && options.scheme.empty() && s->deprecated) continue;
    auto epc = parseLevel(*s, which, text, options, tag ? &tagUri : &pureIdentityUri);
    if (epc || tag) return epc;
    if (!first) first = epc.refusal();
  }
  if (first) return *first;
  Refusal r = refuse(RefusalKind::UnknownScheme);
  r.detail = std::string(text.substr(0, text.find(':', tag ? 12 : 11)));
  return r;
}

Result<NumberedEpc> parseBareIdentifier(std::string_view text, const ParseOptions& options) {
  std::optional<Refusal> first;
  for (const Scheme* s : tdt::kSchemes) {
    const LevelTable& level = s->level(Level::Bare);
    if (!level.present || !text.starts_with(level.prefix)) continue;
    if (!options.scheme.empty() && !equalIgnoringCase(options.scheme, s->name)) continue;
    if (s->companyPrefixOptions && options.companyPrefixLength < 0) {
      return refuse(RefusalKind::MissingCompanyPrefixLength);
    }
    auto epc = parseLevel(*s, Level::Bare, text, options, &bareIdentifier);
    if (epc) return epc;
    if (!first) first = epc.refusal();
  }
  if (first) return *first;
  return refuse(RefusalKind::UnknownForm);
}

}  // namespace orvanel::tds
