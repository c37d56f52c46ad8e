// The GS1 forms of an AI list (codec/tds/gs1_forms.h): whatever text one of
// the three parsers takes is a valid list whose element string, AI JSON and
// (with a primary key) Digital Link each read back to the same list in
// canonical order, and whose canonical texts rewrite to themselves; a Digital
// Link it took holds well-formed escapes alone. A refusal points inside the
// text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/tds/gs1_forms.h"

namespace {

using namespace orvanel::tds;

void require(bool condition) {
  if (!condition) std::abort();
}

void checkList(const AiList& list) {
  require(!checkAiList(list));
  const AiList canonical = canonicalOrder(list);
  require(canonicalOrder(canonical) == canonical);

  auto es = writeElementString(list);
  require(bool(es));
  auto fromEs = parseElementString(*es);
  require(fromEs && *fromEs == canonical);
  require(*writeElementString(*fromEs) == *es);

  auto json = writeAiJson(list);
  require(bool(json));
  auto fromJson = parseAiJson(*json);
  require(fromJson && *fromJson == canonical);
  require(*writeAiJson(*fromJson) == *json);

  auto link = writeDigitalLink(list);
  if (!link) {
    require(link.refusal().kind == RefusalKind::DoesNotFit);
    return;
  }
  auto fromLink = parseDigitalLink(*link);
  require(fromLink && *fromLink == canonical);
  require(*writeDigitalLink(*fromLink) == *link);
  require(parseGs1Form(*link) && parseGs1Form(*es) && parseGs1Form(*json));
}

// RFC 3986 section 2.1: every '%' of a URI the reader took starts two hex digits. (A reader and
// writer that share a wrong idea of an escape pass every round trip.)
bool escapesWellFormed(std::string_view text) {
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
    if (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto parse : {parseElementString, parseDigitalLink, parseAiJson, parseGs1Form}) {
    auto list = parse(text);
    if (list) {
      if (parse == parseDigitalLink) require(escapesWellFormed(text));
      checkList(*list);
    } else {
      require(list.refusal().position <= size);
    }
  }
  return 0;
}
