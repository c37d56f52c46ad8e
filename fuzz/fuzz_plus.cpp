// The '+' schemes (codec/tds/plus.h). The first byte chooses the input:
//  0: the rest as hex text, 1: the rest as raw bits (8 a byte),
//  2: the rest as an element string to encode (scheme and filter from the
//     next two bytes; for a '++' scheme, its hostname first, up to a '|').
// Whatever bits decode encode back to bits that decode to the same EPC, and
// to the very bits (less trailing zeros) when the decoder calls them
// canonical; whatever list encodes decodes back to itself, the scheme's AIs
// first (but for SGLN+'s extension "0", which is none), a '++' EPC with its
// hostname. A refusal points inside the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codec/tds/bits.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/plus.h"

namespace {

using namespace orvanel::tds;

// Every '+' and '++' scheme.
const std::vector<std::string_view> kSchemes = plusSchemeNames();

void require(bool condition) {
  if (!condition) std::abort();
}

AiList sorted(AiList ais) {
  std::sort(ais.begin(), ais.end(),
            [](const AiElement& a, const AiElement& b) { return a.ai < b.ai; });
  return ais;
}

std::string_view withoutTrailingZeros(std::string_view bits) {
  return bits.substr(0, bits.find_last_of('1') + 1);
}

void checkDecoded(const PlusEpc& epc, std::string_view inputBits) {
  require(epc.epcAis <= epc.ais.size() && epc.dataToggle == (epc.epcAis < epc.ais.size()));
  auto written = encodePlus(epc.scheme, epc.filter, epc.ais, epc.host);
  if (!written) {
    // Bits another encoder wrote shorter than this one writes their AIs may not fit a bank when
    // written anew.
    require(!epc.canonical && written.refusal().kind == RefusalKind::WrongLength);
    return;
  }
  require(written->size % 16 == 0 && written->size <= kMaxEpcBits);
  const std::string bits = toBitText(*written);
  auto again = decodePlusBits(bits);
  require(again && again->scheme == epc.scheme && again->filter == epc.filter && again->canonical &&
          again->host == epc.host);
  // Bits the encoder would not write (DSGTIN+ with a lower date type after
  // the EPC) come back with the same elements, the encoder's date first.
  require(epc.canonical ? again->ais == epc.ais : sorted(again->ais) == sorted(epc.ais));
  if (epc.canonical) require(withoutTrailingZeros(bits) == withoutTrailingZeros(inputBits));
  require(decodePlusHex(toHex(*written))->ais == again->ais);
  require(decodePlus(*written)->ais == again->ais);
}

std::string hexToBits(std::string_view hex) {
  std::string bits;
  for (char c : hex) {
    const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    for (int i = 3; i >= 0; --i) bits += ((v >> i) & 1) ? '1' : '0';
  }
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      auto epc = decodePlusHex(rest);
      if (!epc) {
        require(epc.refusal().position <= rest.size() * 4);
        break;
      }
      checkDecoded(*epc, hexToBits(rest));
      break;
    }
    case 1: {
      std::string bits;
      for (unsigned char byte : rest) {
        for (int i = 7; i >= 0; --i) bits += ((byte >> i) & 1) ? '1' : '0';
      }
      auto epc = decodePlusBits(bits);
      if (!epc) {
        require(epc.refusal().position <= bits.size());
        break;
      }
      checkDecoded(*epc, bits);
      break;
    }
    default: {
      if (rest.size() < 2) break;
      const std::string_view scheme =
          kSchemes[static_cast<unsigned char>(rest[0]) % kSchemes.size()];
      const auto filter = static_cast<std::uint8_t>(static_cast<unsigned char>(rest[1]) % 8);
      std::string_view elements = rest.substr(2), host;
      if (plusSchemeHosted(scheme)) {
        const std::size_t bar = elements.find('|');
        if (bar == std::string_view::npos) break;
        host = elements.substr(0, bar);
        elements.remove_prefix(bar + 1);
      }
      auto list = parseElementString(elements);
      if (!list) break;
      auto bits = encodePlus(scheme, filter, *list, host);
      if (!bits) break;
      auto epc = decodePlus(*bits);
      require(epc && epc->scheme == scheme && epc->filter == filter && epc->canonical &&
              epc->host == host);
      // The same elements; those after the EPC in the list's order. SGLN+'s extension "0" is no
      // extension, as an SGLN's is (TDS 1.13 section 7.5).
      if (scheme == "SGLN+") std::erase(*list, AiElement{"254", "0"});
      AiList sorted = *list, decoded = epc->ais;
      auto byAi = [](const AiElement& a, const AiElement& b) { return a.ai < b.ai; };
      std::sort(sorted.begin(), sorted.end(), byAi);
      std::sort(decoded.begin(), decoded.end(), byAi);
      require(sorted == decoded);
      auto further = epc->ais.begin() + static_cast<std::ptrdiff_t>(epc->epcAis);
      auto at = list->begin();
      for (; further != epc->ais.end(); ++further) {
        at = std::find(at, list->end(), *further);
        require(at != list->end());
      }
      require(*encodePlus(scheme, filter, epc->ais, epc->host) == *bits);
      break;
    }
  }
  return 0;
}
