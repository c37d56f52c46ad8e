// Reads an EPC in any form (the first argument, else TDS's worked example) and prints its scheme,
// its fields and its forms, as a C++ program of liborvanel would.
#include <orvanel/epc.hpp>

#include <iostream>

int main(int argc, char** argv) {
  const auto epc = orvanel::Epc::read(argc > 1 ? argv[1] : "3074257BF7194E4000001A85");
  if (!epc) {
    std::cerr << "read_epc: " << orvanel::describe(epc.refusal()) << "\n";
    return 1;
  }
  std::cout << "scheme\t" << epc->scheme().name << "\nfilter\t" << epc->filter() << "\n";
  for (const auto& [name, value] : epc->fields()) std::cout << name << "\t" << value << "\n";
  for (auto form : {orvanel::Form::Hex, orvanel::Form::TagUri, orvanel::Form::PureUri,
                    orvanel::Form::ElementString, orvanel::Form::DigitalLink}) {
    const auto text = epc->to(form);
    std::cout << orvanel::kFormNames[std::size_t(form)] << "\t"
              << (text ? *text : "(" + orvanel::describe(text.refusal()) + ")") << "\n";
  }
  return 0;
}
