// Test driver for the Digital Link oracle: one text a line on standard input,
// one answer a line on standard output.
//   write: an element string in, its GS1 Digital Link out
//   parse: a GS1 Digital Link in, its AIs out as GS1 AI JSON
//   hosted: "SCHEME HOST ELEMENT-STRING" in (a '++' scheme), the EPC of the list on that
//     host read from its Digital Link there, and its own Digital Link written out
// A refusal prints "REFUSED kind position".
#include <iostream>
#include <string>
#include <string_view>

#include "codec/tds/gs1_forms.h"
#include "codec/tds/record.h"

using namespace orvanel::tds;

namespace {

template <class T>
void print(const Result<T>& r) {
  if (r) {
    std::cout << *r << '\n';
  } else {
    std::cout << "REFUSED " << static_cast<int>(r.refusal().kind) << ' ' << r.refusal().position
              << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode != "write" && mode != "parse" && mode != "hosted") {
    std::cerr << "usage: gs1_forms_driver write|parse|hosted < lines\n";
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (mode == "hosted") {
      const std::size_t a = line.find(' '), b = line.find(' ', a + 1);
      auto list = parseElementString(std::string_view(line).substr(b + 1));
      if (!list) {
        print(Result<std::string>(list.refusal()));
        continue;
      }
      const std::string host = line.substr(a + 1, b - a - 1);
      ReadOptions options;
      options.scheme = std::string_view(line).substr(0, a);
      options.companyPrefixLength = 7;
      auto epc = readRecord(*writeDigitalLink(*list, "https://" + host), options);
      if (!epc) {
        print(Result<std::string>(epc.refusal()));
        continue;
      }
      print(writeForm(*epc, Form::DigitalLink));
      continue;
    }
    if (mode == "write") {
      auto list = parseElementString(line);
      if (!list) {
        print(Result<std::string>(list.refusal()));
        continue;
      }
      print(writeDigitalLink(*list));
    } else {
      auto list = parseDigitalLink(line);
      if (!list) {
        print(Result<std::string>(list.refusal()));
        continue;
      }
      print(writeAiJson(*list));
    }
  }
  return 0;
}
