// An option of a command line's table named in its code: looked up at compile
// time, so that a name the table lacks does not compile, and written as
// CLI11 takes it ("-f,--format").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanel::cli {

// The row of a table's option of the long name given.
template <const auto& kTable>
struct OptionRow {
  // consteval: a name not found throws, which no constant expression may.
  consteval OptionRow(const char* longName) : index(find(longName)) {}
  std::size_t index;

 private:
  static consteval std::size_t find(std::string_view longName) {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
      if (kTable[i].longName == longName) return i;
    }
    throw "no option of that name";
  }
};

// "-f,--format", or "--raw".
template <class Spec>
std::string cliNames(const Spec& o) {
  return (o.shortName ? std::string("-") + o.shortName + "," : "") + "--" + std::string(o.longName);
}

}  // namespace orvanel::cli
