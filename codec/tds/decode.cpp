// The binary level read: the scheme its header names, the option its partition value names
// (options.cpp), that option's fields (fields.cpp), its EXTRACT rules (rules.cpp), and zeros
// after it; from bits, hex or bit text.
#include "codec/tds/epc_internal.h"

namespace orvanel::tds {
namespace {

using namespace numbered;

// Reads `bits` by one binary option into `out`: nullopt when it does. A refusal is `final` when
// the option read the EPC but a bit after it is set; else `reached` tells how far the option
// matched, to weigh its refusal against the other options'. Inlined in both of decodeInto's tries.
[[gnu::always_inline]] inline std::optional<Refusal> readOption(const Scheme& s,
                                                                const Option& option,
                                                                const BitString& bits,
                                                                NumberedEpc& out,
                                                                std::size_t& reached, bool& final) {
  Slots slots(s);
  std::size_t end = 0;
  auto r = readBinaryOption(s, option, bits, slots, reached, end);
  if (!r) r = runRules(s, s.level(Level::Binary), true, slots, int(option.key));
  if (r) return r;
  for (std::size_t i = end; i < bits.size; ++i) {
    if (bits.bit(i)) {
      final = true;
      return refuse(RefusalKind::NonZeroPadding, {}, i);
    }
  }
  toEpc(s, slots, int(&option - s.level(Level::Binary).options.data()), out);
  return std::nullopt;
}

std::optional<Refusal> decodeInto(const BitString& bits, NumberedEpc& out) {
  if (bits.size < 8) {
    Refusal r = refuse(RefusalKind::WrongLength);
    r.minimum = 8;
    r.maximum = kMaxEpcBits;
    r.length = bits.size;
    return r;
  }
  const unsigned header = bits.bytes[0];
  const Scheme* s = kSchemeByHeader[header];
  if (!s) {
    Refusal r = refuse(RefusalKind::UnknownHeader);
    r.detail = {hexDigit(header >> 4), hexDigit(header & 15)};
    r.length = 8;
    return r;
  }
  bool final = false;
  // The option that can be read, when one can, is read alone, with no refusal made for the
  // others.
  if (const Option* candidate = candidateOption(*s, bits)) {
    std::size_t reached = 0;
    auto r = readOption(*s, *candidate, bits, out, reached, final);
    if (!r || final) return r;
    // Else the refusal of the option that reached furthest, as below.
  }
  std::optional<Refusal> best;
  std::size_t furthest = 0;
  for (const Option& option : s->level(Level::Binary).options) {
    std::size_t reached = 0;
    auto r = readOption(*s, option, bits, out, reached, final);
    if (!r || final) return r;
    if (!best || reached > furthest) {
      best = r;
      furthest = reached;
    }
  }
  if (best->kind == RefusalKind::NoPartitionRow) {
    // Every option's partition bits differ: say which value has no row.
    BitReader in{bits, best->position};
    best->length = 3;
    best->maximum = in.has(3) ? in.take(3) : 0;
  }
  return best;
}

std::optional<Refusal> decodeKeeping(const BitString& bits, NumberedEpc& out, BitString* read) {
  if (auto r = decodeInto(bits, out)) return r;
  if (read && out.scheme->bits) {
    *read = bits;
    read->size = out.scheme->bits;
  }
  return std::nullopt;
}

std::optional<Refusal> hexBits(std::string_view hex, BitString& bits) {
  if (hex.size() > kMaxEpcBits / 4 || hex.size() < 2) {
    Refusal r = refuse(RefusalKind::WrongLength);
    r.minimum = 2;
    r.maximum = kMaxEpcBits / 4;
    r.length = hex.size();
    return r;
  }
  if (auto r = bitsFromHex(hex, bits)) return r;
  const Scheme* s = kSchemeByHeader[bits.bytes[0]];
  if (s && s->bits) {
    // The scheme's bits, then zero digits up to at most the next whole 16-bit word (tags store
    // words; several libraries print whole bytes). decodeInto checks that they are zero.
    const std::size_t exact = (s->bits + 3) / 4, words = (s->bits + 15) / 16 * 4;
    if (hex.size() < exact || hex.size() > words) {
      Refusal r = refuse(RefusalKind::WrongLength);
      r.minimum = exact;
      r.maximum = words;
      r.length = hex.size();
      return r;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<NumberedEpc> decode(const BitString& bits) {
  NumberedEpc epc;
  if (auto r = decodeInto(bits, epc)) return *r;
  return epc;
}

std::optional<Refusal> decodeBitText(std::string_view text, NumberedEpc& out, BitString* read) {
  BitString bits;
  if (auto r = bitsFromBitText(text, bits)) return r;
  return decodeKeeping(bits, out, read);
}

std::optional<Refusal> decodeHex(std::string_view hex, NumberedEpc& out, BitString* read) {
  BitString bits;
  if (auto r = hexBits(hex, bits)) return r;
  return decodeKeeping(bits, out, read);
}

Result<NumberedEpc> decodeBitText(std::string_view text, BitString* read) {
  NumberedEpc epc;
  if (auto r = decodeBitText(text, epc, read)) return *r;
  return epc;
}

Result<NumberedEpc> decodeHex(std::string_view hex, BitString* read) {
  NumberedEpc epc;
  if (auto r = decodeHex(hex, epc, read)) return *r;
  return epc;
}

}  // namespace orvanel::tds
