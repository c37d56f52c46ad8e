// The EPC schemes of codec/tds/epc.h from any bytes, taken whole as one text: as hex, as bit
// text, as a URI (tag, pure identity, raw) and as a bare identifier. Whatever decodes is an EPC
// that encodes to bits decoding to itself, whose tag, pure identity and raw URIs and GS1 AIs read
// back to it; whatever URI text parses is the canonical text of its EPC, up to its escapes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/tds/epc.h"

namespace {

using namespace orvanel::tds;

void require(bool condition) {
  if (!condition) std::abort();
}

// Every form of an EPC the codec made reads back to it.
void checkEpc(const NumberedEpc& epc) {
  auto bits = encode(epc);
  require(bool(bits));
  auto decoded = decode(*bits);
  require(decoded && *decoded == epc);
  auto raw = parseUri(rawUri(*bits));
  require(raw && *raw == epc);
  auto hex = decodeHex(toHex(*bits));
  require(hex && *hex == epc);

  const std::string_view filter = epc.field("filter");
  const ParseOptions same{.scheme = epc.scheme->name, .filter = filter};
  auto tag = tagUri(epc);
  require(bool(tag));
  auto fromTag = parseUri(*tag);
  require(fromTag && *fromTag == epc);
  auto pure = pureIdentityUri(epc);
  require(bool(pure));
  auto fromPure = parseUri(*pure, same);
  require(fromPure && *fromPure == epc);

  const int gcp = static_cast<int>(epc.field("gs1companyprefix").size());
  ParseOptions withGcp = same;
  withGcp.companyPrefixLength = gcp;
  if (auto bare = bareIdentifier(epc)) {
    auto fromBare = parseBareIdentifier(*bare, withGcp);
    require(fromBare && *fromBare == epc);
  }
  if (auto ais = aiList(epc)) {
    auto fromAis = fromAiList(*ais, withGcp);
    require(fromAis && *fromAis == epc);
  }
}

// TDS 1.13 section 5: an escape triplet of either case stands for its character, which the
// writer writes as itself or as its upper-case triplet. Every escape in `text` is well formed.
bool sameUpToEscapes(std::string_view written, std::string_view text) {
  auto decoded = [](std::string_view s, std::string& out) {
    auto hex = [](char h) {
      return h >= '0' && h <= '9'   ? h - '0'
             : h >= 'A' && h <= 'F' ? h - 'A' + 10
             : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                    : -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '%') {
        out += s[i];
        continue;
      }
      if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return false;
      out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    }
    return true;
  };
  std::string a, b;
  return decoded(written, a) && decoded(text, b) && a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto epc = decodeHex(text)) checkEpc(*epc);
  if (auto epc = decodeBitText(text)) checkEpc(*epc);
  if (auto epc = parseUri(text)) {
    checkEpc(*epc);
    if (text.starts_with("urn:epc:tag:")) require(sameUpToEscapes(*tagUri(*epc), text));
    if (text.starts_with("urn:epc:id:")) require(sameUpToEscapes(*pureIdentityUri(*epc), text));
  }
  for (int gcp : {7, 12}) {
    if (auto epc = parseBareIdentifier(text, {.companyPrefixLength = gcp})) {
      checkEpc(*epc);
      require(*bareIdentifier(*epc) == text);
    }
  }
  return 0;
}
