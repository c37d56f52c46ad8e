// Writes epc's manual page or a shell completion from its declaration
// (cli/epc_table.h), for the build: epc_docs man|bash|zsh OUTPUT [VERSION DATE].
#include <fstream>
#include <iostream>
#include <string>

#include "epc_table.h"

int main(int argc, char** argv) {
  using namespace orvanel::cli::epc;
  const std::string what = argc > 2 ? argv[1] : "";
  std::string text;
  if (what == "man" && argc == 5) {
    text = manPage(argv[3], argv[4]);
  } else if (what == "bash") {
    text = bashCompletion();
  } else if (what == "zsh") {
    text = zshCompletion();
  } else {
    std::cerr << "usage: epc_docs man|bash|zsh OUTPUT [VERSION DATE]\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out.good() ? 0 : 1;
}
