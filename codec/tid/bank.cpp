// A TID bank read from hex into its fields and written back from them (TDS section 16).
#include <orvanel/tid.hpp>

#include "codec/epc96.h"
#include "codec/tds/bits.h"
#include "codec/tds/refuse.h"
#include "codec/text.h"
#include "codec/tid/layout.h"
#include "codec/tid/stid_uri.h"

namespace orvanel {
namespace {

using tds::BitString;
using tds::refuse;

// The bank ends at bit `have`, inside `part`, which needs the bank to hold `need` bits.
Refusal cutShort(std::string_view part, std::size_t have, std::size_t need) {
  return refuse(RefusalKind::WrongLength, part, have, have, need);
}

// `bits` bits of the bank from `from` (both on byte bounds) as hex.
std::string hexOf(const BitString& bank, std::size_t from, std::size_t bits) {
  std::string out(bits / 4, '\0');
  epc96::writeHex(bank.bytes.data() + from / 8, bits / 8, out.data());
  return out;
}

}  // namespace

std::size_t Tid::serialBits() const noexcept {
  return xtidHeader && !extendedHeader() ? tid::serialBitsOf(*xtidHeader) : 0;
}

Result<Tid> Tid::read(std::string_view text) {
  if (tid::isStidUri(text)) return tid::readStidUri(text);
  // Length first, so that nothing past the bound is looked at; then every digit.
  if (text.size() > kTidMaxBits / 4) {
    return refuse(RefusalKind::WrongLength, "TID bank", kTidMaxBits, text.size() * 4,
                  tid::kShortBits, kTidMaxBits);
  }
  BitString bank;
  if (auto r = tds::bitsFromHex(text, bank)) return *r;
  if (bank.size < tid::kShortBits) return cutShort("TID bank", bank.size, tid::kShortBits);
  if (text.size() % tid::kWordDigits != 0) {
    Refusal r = refuse(RefusalKind::WrongLength, "TID bank", 0, text.size());
    r.detail = "words";
    return r;
  }
  tds::BitReader in{bank};
  Tid t;
  t.allocationClass = unsigned(in.take(8));
  if (t.allocationClass != kTidAllocationClass) {
    Refusal r = refuse(RefusalKind::UnknownHeader, "allocation class", 0, 8);
    r.detail = std::string{epc96::hexDigit<char>(t.allocationClass >> 4),
                           epc96::hexDigit<char>(t.allocationClass)};
    return r;
  }
  t.xtid = in.take(1) != 0;
  t.security = in.take(1) != 0;
  t.file = in.take(1) != 0;
  t.mdid = unsigned(in.take(9));
  t.tmn = unsigned(in.take(12));
  // A bank of 32 bits is the short TID a reader may report of any tag (section 16.1).
  if (t.xtid && bank.size > tid::kShortBits) {
    // Whole words past bit 1Fh hold the header (bits 20h-2Fh) whole.
    t.xtidHeader = std::uint16_t(in.take(16));
    if (!t.extendedHeader()) {
      if (const std::size_t n = t.serialBits()) {
        if (!in.has(n)) return cutShort("serial", bank.size, in.pos + n);
        t.serial = hexOf(bank, in.pos, n);
        in.pos += n;
      }
      for (const tid::Segment& s : tid::kSegments) {
        if ((*t.xtidHeader >> s.headerBit & 1U) == 0) continue;
        if (!in.has(s.bits)) return cutShort(s.name, bank.size, in.pos + s.bits);
        t.*s.hex = hexOf(bank, in.pos, s.bits);
        in.pos += s.bits;
      }
    }
  }
  t.rest = hexOf(bank, in.pos, bank.size - in.pos);
  return t;
}

std::string Tid::hex() const {
  std::string out;
  BitString bank;
  tds::BitWriter w{bank};
  w.put(allocationClass, 8);
  w.put(tid::designerBits(*this) << 12 | (tmn & tid::kMaxTmn), 24);  // its 12 bits, as stidUri()
  if (xtidHeader) w.put(*xtidHeader, 16);
  tds::appendHex(bank, out);
  out += serial;
  for (const tid::Segment& s : tid::kSegments) out += this->*s.hex;
  out += rest;
  return out;
}

}  // namespace orvanel
