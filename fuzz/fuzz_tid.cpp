// The TID bank and GS1's MDID list (<orvanel/tid.hpp>), from any bytes. A bank read agrees with
// a plain reading of its bits, one character a bit, by the layout of TDS section 16; its fields
// give its hex back; its STID URI reads back to the same chip and serial and writes the same
// URI. A refusal's position lies within the input. A list read from JSON names makers and
// models in printable UTF-8 alone, and its compact form reads back to the same lookups and
// bytes; bytes read as a compact form are refused or written back unchanged.
#include <orvanel/tid.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using orvanel::MdidList;
using orvanel::Tid;

void require(bool condition) {
  if (!condition) std::abort();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reference: the bank as '0' and '1', its fields cut from it by their bit addresses.
struct Bits {
  std::string bits;
  std::uint64_t number(std::size_t from, std::size_t n) const {
    std::uint64_t v = 0;
    for (std::size_t i = from; i < from + n; ++i) v = v << 1 | unsigned(bits[i] == '1');
    return v;
  }
  std::string hex(std::size_t from, std::size_t n) const {
    std::string out;
    for (std::size_t i = from; i < from + n; i += 4) out += "0123456789ABCDEF"[number(i, 4)];
    return out;
  }
};

void checkBank(std::string_view text, const Tid& t) {
  Bits b;
  for (const char c : text) {
    const int v = hexValue(c);
    require(v >= 0);
    for (int k = 3; k >= 0; --k) b.bits += char('0' + (v >> k & 1));
  }
  const std::size_t size = b.bits.size();
  require(size >= 32 && size <= 512 && size % 16 == 0);
  require(t.allocationClass == 0xE2 && b.number(0, 8) == 0xE2);
  require(t.xtid == (b.bits[8] == '1') && t.security == (b.bits[9] == '1') &&
          t.file == (b.bits[10] == '1'));
  require(t.mdid == b.number(11, 9) && t.tmn == b.number(20, 12));
  std::size_t at = 32;
  if (t.xtid && size > 32) {
    require(t.xtidHeader && *t.xtidHeader == b.number(32, 16));
    const unsigned header = *t.xtidHeader;
    at = 48;
    if ((header & 1) == 0) {
      const std::size_t n = header >> 13 ? 48 + 16 * ((header >> 13) - 1) : 0;
      require(t.serial == b.hex(at, n));
      at += n;
      const std::string* segments[] = {&t.optionalCommandSupport, &t.blockWriteErase,
                                       &t.userMemory};
      const std::size_t lengths[] = {16, 64, 32};
      for (int i = 0; i < 3; ++i) {
        const bool present = (header >> (12 - i) & 1) != 0;
        require(*segments[i] == (present ? b.hex(at, lengths[i]) : ""));
        if (present) at += lengths[i];
      }
    }
  } else {
    require(!t.xtidHeader);
  }
  require(at <= size && t.rest == b.hex(at, size - at));
  require(t.hex() == b.hex(0, size));
}

void checkUri(const Tid& t) {
  const auto uri = t.stidUri();
  require(bool(uri) == (t.xtid && !t.serial.empty()));
  if (!uri) return;
  const auto back = Tid::read(*uri);
  require(bool(back));
  require(back->mdid == t.mdid && back->tmn == t.tmn && back->security == t.security &&
          back->file == t.file && back->xtid && back->serial == t.serial);
  require(back->stidUri() && *back->stidUri() == *uri);
  // The bank the URI gives reads back as the same fields.
  const auto bank = Tid::read(back->hex());
  require(bank && *bank == *back);
}

// Valid UTF-8 with no control character: what a name may print.
bool printableUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    const std::size_t n = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

void checkList(const MdidList& list, std::string_view bytes) {
  const std::string stored = list.serialise();
  const auto back = MdidList::deserialise(stored);
  require(back && back->serialise() == stored && back->size() == list.size() &&
          back->models() == list.models());
  require(list.size() > 0);
  std::size_t makers = 0;
  for (unsigned mdid = 0; mdid < 512; ++mdid) {
    const auto name = list.manufacturer(mdid);
    require(printableUtf8(name) && name.size() <= 256 && back->manufacturer(mdid) == name);
    makers += !name.empty();
  }
  require(makers <= list.size());
  // The models the input may name: a few TMNs of each of its bytes.
  for (std::size_t i = 0; i + 1 < bytes.size() && i < 64; ++i) {
    const unsigned mdid = static_cast<unsigned char>(bytes[i]) & 0x1FF;
    const unsigned tmn = static_cast<unsigned char>(bytes[i + 1]) << 4 & 0xFFF;
    const auto name = list.model(mdid, tmn);
    require(printableUtf8(name) && back->model(mdid, tmn) == name);
  }
  require(list.manufacturer(512) == "" && list.model(0, 0x1000) == "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto t = Tid::read(bytes)) {
    const bool uri = bytes.size() > 13 && (bytes[0] == 'u' || bytes[0] == 'U');
    if (!uri) checkBank(bytes, *t);
    checkUri(*t);
  } else {
    require(t.refusal().position <= 4 * size);
  }
  if (const auto list = MdidList::parse(bytes)) {
    checkList(*list, bytes);
  } else {
    require(list.refusal().position <= size);
  }
  if (const auto compact = MdidList::deserialise(bytes)) {
    require(compact->serialise() == bytes);
  }
  return 0;
}
