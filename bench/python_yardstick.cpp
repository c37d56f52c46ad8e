// The yardstick of orvanel.read(hex).to('tag-uri') in Python: one call through the same binding
// layer (pybind11, a str in as a std::string_view, a str out) that does no work, returning a
// fixed tag URI. What the module costs beyond it is the codec's and the Epc's.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

PYBIND11_MODULE(orvanel_yardstick, m) {
  static const std::string kTagUri = "urn:epc:tag:sgtin-96:3.0614141.812345.6789";
  m.def(
      "fixed", [](std::string_view) { return kTagUri; }, pybind11::arg("text"),
      "A fixed tag URI, whatever the text.");
}
