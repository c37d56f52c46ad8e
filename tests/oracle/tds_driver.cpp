// Reads one request a line and writes one answer a line, for the differential test of the EPC
// schemes (schemes.js):
//   layouts       the binary options of every scheme, one a line: name, key, then tokens
//                 Lbits (literal), I/N bits:min:max (integer, numeric string), S bits:chars
//                 (7-bit string), 6 or 8 (6-bit, 8-bit strings)
//   hex HEX       the tag URI, or "! kind field"
//   tag URI       the hex (whole 16-bit words), or "! kind field"
#include <iostream>
#include <string>

#include "codec/tds/epc.h"

namespace {

using namespace orvanel::tds;

void refused(const Refusal& r) { std::cout << "! " << int(r.kind) << ' ' << r.field << '\n'; }

void layouts() {
  for (const Scheme* s : schemes()) {
    for (const Option& option : s->level(Level::Binary).options) {
      std::cout << s->name << ' ' << option.key;
      for (const Token& t : option.grammar) {
        std::cout << ' ';
        switch (t.kind == TokenKind::Literal ? Encoding::Text : t.encoding) {
          case Encoding::Text: std::cout << 'L' << t.literal; break;
          case Encoding::Integer:
            std::cout << 'I' << t.bits << ':' << t.minimum << ':' << t.maximum;
            break;
          case Encoding::NumericString:
            std::cout << 'N' << t.bits << ':' << t.minimum << ':' << t.maximum;
            break;
          case Encoding::String7: std::cout << 'S' << t.bits << ':' << int(t.maxChars); break;
          case Encoding::String6: std::cout << '6'; break;
          case Encoding::String8: std::cout << '8'; break;
        }
      }
      std::cout << '\n';
    }
  }
  std::cout << "end\n";
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    if (command == "layouts") {
      layouts();
    } else if (command == "hex") {
      auto epc = decodeHex(argument);
      if (!epc) {
        refused(epc.refusal());
      } else if (auto uri = tagUri(*epc)) {
        std::cout << *uri << '\n';
      } else {
        refused(uri.refusal());
      }
    } else if (command == "tag") {
      auto epc = parseUri(argument);
      auto bits = epc ? encode(*epc) : Result<BitString>(epc.refusal());
      if (bits) {
        std::cout << toHex(*bits) << '\n';
      } else {
        refused(bits.refusal());
      }
    } else {
      std::cout << "! unknown request\n";
    }
  }
}
