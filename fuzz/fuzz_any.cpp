// One line as the epc command reads it: its form detected, then the EPC it
// makes (codec/tds/record.h). The first byte chooses what the options give: bit
// 0 a filter (bits 1-3), bits 4-7 a company prefix length (6 to 12) or none,
// and with bit 0 clear bits 1-3 a scheme to make. Whatever parses writes
// itself in every form it has, each detected as that form and read back, with
// the options that form lacks, to the same bits (a '+' bare identifier: to
// the same AIs of the EPC's own). Read into an EPC kept from the
// inputs before, it is the same EPC.
//
// Round trips pass when a reader and a writer share a mistake, so three
// checks stand apart from the codec: every GS1 key written has the check
// digit of a mod-10 sum computed here; an EPC of a GS1 key writes all three
// AI forms; and a text read with no option that changes it, written back in
// its own form, is the text again, up to the case of hex and of escapes,
// escapes of characters written as themselves, and zero padding, with every
// escape it holds well formed; a raw URI in hex byte for byte; an EPC binary
// link on its own stem, but for zeros at its end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/tds/record.h"

namespace {

using namespace orvanel::tds;

constexpr std::string_view kSchemes[] = {"",        "SGTIN-96", "SGTIN-198", "SGTIN+",
                                         "SSCC-96", "DSGTIN+",  "SGTIN++",   "GRAI+"};

void require(bool condition) {
  if (!condition) std::abort();
}

// GS1 General Specifications 7.9.1: from the right, the digits before the check digit weigh
// 3, 1, 3, ...; the check digit brings the sum to a multiple of 10. Written apart from the
// codec's on purpose.
bool checkDigitHolds(std::string_view digits) {
  unsigned sum = 0, weight = 3;
  for (std::size_t i = digits.size() - 1; i-- > 0;) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    sum += unsigned(digits[i] - '0') * weight;
    weight = 4 - weight;
  }
  return (sum + unsigned(digits.back() - '0')) % 10 == 0;
}

AiList sorted(AiList list) {
  std::sort(list.begin(), list.end(),
            [](const AiElement& a, const AiElement& b) { return a.ai < b.ai; });
  return list;
}

// The GS1 keys that end in a check digit, and how many digits lead up to and hold it.
struct Keyed {
  std::string_view ai;
  std::size_t digits;
};
constexpr Keyed kCheckedKeys[] = {{"00", 18},   {"01", 14},   {"02", 14},  {"253", 13},
                                  {"255", 13},  {"414", 13},  {"417", 13}, {"8003", 14},
                                  {"8006", 14}, {"8017", 18}, {"8018", 18}};

// The text as compared with what is written back: upper-case hex; a URI's escapes read as the
// characters they stand for (false when one is not two hex digits); zero padding dropped.
bool normalise(Form form, std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if ((form == Form::TagUri || form == Form::PureUri) && c == '%') {
      auto hex = [](char h) {
        return h >= '0' && h <= '9'   ? h - '0'
               : h >= 'A' && h <= 'F' ? h - 'A' + 10
               : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : -1;
      };
      if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return false;
      c = char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else if (form == Form::Hex && c >= 'a' && c <= 'f') {
      c = char(c - 'a' + 'A');
    }
    out += c;
  }
  if (form == Form::Hex || form == Form::Bits) {
    while (!out.empty() && out.back() == '0') out.pop_back();
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadOptions options;
  if (data[0] & 1) {
    options.filter = (data[0] >> 1) & 7;
  } else {
    options.scheme = kSchemes[(data[0] >> 1) & 7];
  }
  const unsigned length = data[0] >> 4;
  if (length >= 6 && length <= 12) options.companyPrefixLength = int(length);

  const auto form = detectForm(text);
  auto epc = readRecord(text, options);
  if (!form) require(!epc && epc.refusal().kind == RefusalKind::UnknownForm);
  // Read into storage that held the EPCs of the inputs before: the same EPC.
  static Record reused;
  const auto refused = readRecord(text, options, reused);
  require(refused.has_value() == !epc);
  if (!epc) return 0;
  for (std::size_t f = 0; f < kFormNames.size(); ++f) {
    auto mine = writeForm(*epc, Form(f)), theirs = writeForm(reused, Form(f));
    require(bool(mine) == bool(theirs) && (!mine || *mine == *theirs));
  }
  const FieldList fields = Fields(*epc), reread = Fields(reused);
  require(fields.size == reread.size);
  for (std::size_t i = 0; i < fields.size; ++i) {
    require(fields.items[i].name == reread.items[i].name &&
            fields.items[i].value == reread.items[i].value);
  }
  if (!options.scheme.empty()) require(epc->schemeName() == options.scheme);
  if (options.filter && !(epc->schemeName().starts_with("GID"))) {
    require(epc->filter() == *options.filter);
  }
  const std::string hex = *writeForm(*epc, Form::Hex);
  if (auto ais = aiListOf(*epc)) {
    for (const AiElement& e : *ais) {
      for (const Keyed& k : kCheckedKeys) {
        if (e.ai == k.ai)
          require(e.value.size() >= k.digits &&
                  checkDigitHolds(std::string_view(e.value).substr(0, k.digits)));
      }
    }
    for (Form f : {Form::ElementString, Form::DigitalLink, Form::AiJson}) {
      require(bool(writeForm(*epc, f)));
    }
  } else {
    // Only the schemes that are no GS1 key have no AIs.
    const std::string_view name = epc->schemeName();
    require(name.starts_with("GID") || name.starts_with("USDOD") || name.starts_with("ADI"));
  }
  if (options.scheme.empty() && !options.filter &&
      (*form == Form::Hex || *form == Form::Bits || *form == Form::TagUri ||
       *form == Form::PureUri)) {
    auto written = writeForm(*epc, *form);
    require(bool(written));
    static std::string read, wrote;
    require(normalise(*form, text, read) && normalise(*form, *written, wrote) && read == wrote);
  }
  // A raw URI in hex without control fields is the one way to write its bits: byte for byte
  // what rawUri() writes.
  if (*form == Form::RawUri && text.find(".x") != std::string_view::npos &&
      text.find('[') == std::string_view::npos) {
    const auto bits = rawUriBits(text);
    require(bits && rawUri(*bits) == text);
  }
  // An EPC binary link written back on its own stem is the link read, but for zeros at its end
  // (the padding it may leave out, or zero bits past whole words) and the case of its hex.
  if (options.scheme.empty() && !options.filter &&
      (*form == Form::DigitalLinkHex || *form == Form::DigitalLinkBase64) &&
      text.find_first_of("?#") == std::string_view::npos &&
      !(epc->plus() && !epc->plusEpc().host.empty())) {  // a '++' EPC's link is on its host
    const std::size_t segment = text.rfind('/');
    const bool hexLink = *form == Form::DigitalLinkHex;
    std::string given(text.substr(segment + 3));
    if (hexLink) {
      for (char& c : given) c = c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c;
    } else {
      while (!given.empty() && given.back() == '=') given.pop_back();
    }
    // The stem as links are written on it: without the '/'s it may end in.
    const std::string_view stem = stemOfLink(text.substr(0, segment));
    if (auto written = writeForm(*epc, *form, stem)) {
      const std::string_view payload = std::string_view(*written).substr(stem.size() + 3);
      require(written->substr(0, stem.size()) == stem &&
              written->substr(stem.size(), 3) == text.substr(segment, 3));
      // The same bits, but for zeros at the end that either leaves out or has more of.
      const auto bare = [&](std::string_view digits) {
        return digits.substr(0, digits.find_last_not_of(hexLink ? '0' : 'A') + 1);
      };
      require(bare(payload) == bare(given));
    }
  }
  ReadOptions again;
  again.scheme = epc->schemeName();
  again.filter = epc->filter();
  const std::string prefix =
      epc->plus() ? std::string() : std::string(epc->numbered().field("gs1companyprefix"));
  if (!prefix.empty()) again.companyPrefixLength = int(prefix.size());
  for (std::size_t f = 0; f < kFormNames.size(); ++f) {
    auto written = writeForm(*epc, Form(f), "https://example.com/a");
    if (!written) continue;
    require(detectForm(*written) == Form(f));
    // A pure identity URI names the object: DSGTIN+'s date is not in it. A '++' EPC's hostname
    // is in none of the forms that carry AIs alone.
    if (Form(f) == Form::PureUri && epc->plus() && plusSchemeDated(epc->schemeName())) continue;
    if (plusSchemeHosted(epc->schemeName()) &&
        (Form(f) == Form::PureUri || Form(f) == Form::ElementString || Form(f) == Form::AiJson)) {
      continue;
    }
    auto back = readRecord(*written, again);
    // A text form's AIs are encoded anew, which for bits another encoder wrote shorter may not
    // fit a bank.
    if (!back && epc->plus() && !epc->plusEpc().canonical &&
        back.refusal().kind == RefusalKind::WrongLength) {
      continue;
    }
    require(bool(back));
    const bool bitForm = Form(f) == Form::Hex || Form(f) == Form::Bits || Form(f) == Form::RawUri;
    if (epc->plus() && !bitForm) {
      // A '+' bare identifier or pure identity URI carries the EPC's own AIs alone, and the
      // text forms carry AIs that are encoded anew, in the order the GS1 forms write them,
      // where the bits read may have held them otherwise or in longer encodings.
      const auto& mine = epc->plusEpc();
      const auto& theirs = back->plusEpc();
      // (Bits the encoder would not write, DSGTIN+ with a lower date type after the EPC, come
      // back with the encoder's date in the EPC.)
      const bool ownOnly = Form(f) == Form::Bare || Form(f) == Form::PureUri;
      require(back->plus() && theirs.epcAis == mine.epcAis);
      require(!mine.canonical ||
              std::equal(mine.ais.begin(), mine.ais.begin() + std::ptrdiff_t(mine.epcAis),
                         theirs.ais.begin()));
      if (ownOnly && mine.dataToggle) continue;
      require(sorted(theirs.ais) == sorted(mine.ais));
      if (!mine.canonical || canonicalOrder(mine.ais) != mine.ais) continue;
    }
    require(*writeForm(*back, Form::Hex) == hex);
  }
  return 0;
}
