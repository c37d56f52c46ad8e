#include "codec/tid/stid_uri.h"

#include "codec/epc96.h"
#include "codec/tds/refuse.h"
#include "codec/text.h"
#include "codec/tid/layout.h"

namespace orvanel {
namespace {

using tds::refuse;

constexpr std::size_t kMinSerialDigits = 12, kMaxSerialDigits = 36;

}  // namespace

namespace tid {

bool isStidUri(std::string_view text) noexcept {
  return text.size() >= kStidPrefix.size() &&
         equalIgnoringCase(text.substr(0, kStidPrefix.size()), kStidPrefix);
}

Result<Tid> readStidUri(std::string_view uri) {
  std::size_t at = kStidPrefix.size();
  // Each component: 'x', then hex digits up to the next '.' or the end.
  std::string_view parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (at >= uri.size() || (uri[at] != 'x' && uri[at] != 'X')) {
      return refuse(RefusalKind::Malformed, "STID URI", at);
    }
    const std::size_t start = ++at;
    while (at < uri.size() && uri[at] != '.') {
      if (epc96::hexValueOrNegative(uri[at]) < 0) return refuse(RefusalKind::NotHex, {}, at);
      ++at;
    }
    parts[i] = uri.substr(start, at - start);
    if (i < 2) {
      if (at >= uri.size()) return refuse(RefusalKind::Malformed, "STID URI", at);
      ++at;
    }
  }
  if (at != uri.size()) return refuse(RefusalKind::Malformed, "STID URI", at);
  constexpr std::string_view kNames[] = {"mask designer", "tag model number"};
  unsigned values[2] = {};
  for (std::size_t i = 0; i < 2; ++i) {
    if (parts[i].size() != 3) {
      return refuse(RefusalKind::WrongLength, kNames[i], std::size_t(parts[i].data() - uri.data()),
                    parts[i].size(), 3, 3);
    }
    for (const char c : parts[i])
      values[i] = values[i] << 4 | unsigned(epc96::hexValueOrNegative(c));
  }
  const std::string_view serial = parts[2];
  const std::size_t serialAt = std::size_t(serial.data() - uri.data());
  if (serial.size() < kMinSerialDigits || serial.size() > kMaxSerialDigits ||
      serial.size() % kWordDigits != 0) {
    Refusal r = refuse(RefusalKind::WrongLength, "serial", serialAt, serial.size(),
                       kMinSerialDigits, kMaxSerialDigits);
    // Within the range, the rule broken is the serial's whole 16-bit words (TDS 16.3.1).
    if (serial.size() >= kMinSerialDigits && serial.size() <= kMaxSerialDigits) r.detail = "words";
    return r;
  }
  // Without the XTID bit there is no serial to name (16.3.2 step 2).
  if (values[0] < 0x800) {
    return refuse(RefusalKind::OutOfRange, "mask designer", kStidPrefix.size() + 1, 3, 0x800,
                  0xFFF);
  }
  Tid t;
  t.xtid = true;
  t.security = (values[0] >> 10 & 1U) != 0;
  t.file = (values[0] >> 9 & 1U) != 0;
  t.mdid = values[0] & 0x1FF;
  t.tmn = values[1];
  // N from the serial's length: 48 + 16(N-1) bits.
  const unsigned n = unsigned((serial.size() * 4 - 48) / 16 + 1);
  t.xtidHeader = std::uint16_t(n << 13);
  t.serial.reserve(serial.size());
  for (const char c : serial) {
    t.serial += epc96::hexDigit<char>(unsigned(epc96::hexValueOrNegative(c)));
  }
  return t;
}

}  // namespace tid

Result<std::string> Tid::stidUri() const {
  if (serial.empty() || !xtid) {
    Refusal r = refuse(RefusalKind::DoesNotFit, "serial");
    r.detail = "STID URI";
    return r;
  }
  const unsigned designer = tid::designerBits(*this);
  std::string out(tid::kStidPrefix);
  // A 12-bit number as three hex digits (16.3.2 step 6), then the next component's start.
  for (const unsigned value : {designer, tmn}) {
    out += 'x';
    for (int shift = 8; shift >= 0; shift -= 4) out += epc96::hexDigit<char>(value >> shift);
    out += '.';
  }
  out += 'x';
  out += serial;
  return out;
}

}  // namespace orvanel
