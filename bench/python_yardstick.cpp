// The yardsticks of orvanel.read(hex).to('tag-uri') in Python: a call that does no work and
// returns a fixed tag URI, through each binding layer the module uses. `fixed` is a pybind11
// function (a str in as a std::string_view, a str out), as most of the module's are; `fixed_c`
// is a METH_FASTCALL function of CPython's C API, as read() and Epc.to() are, that takes the
// str's UTF-8 and makes its result as they make theirs. What the module costs beyond them is the
// codec's and the Epc's.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kTagUri = "urn:epc:tag:sgtin-96:3.0614141.812345.6789";

PyObject* fixedC(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  Py_ssize_t size = 0;
  // The str's UTF-8 as the module takes it: an ASCII str's own characters, else the C API's.
  if (count != 1 || names || !PyUnicode_Check(args[0]) ||
      (!PyUnicode_IS_COMPACT_ASCII(args[0]) && !PyUnicode_AsUTF8AndSize(args[0], &size))) {
    PyErr_SetString(PyExc_TypeError, "fixed_c() takes one str");
    return nullptr;
  }
  PyObject* out = PyUnicode_New(Py_ssize_t(kTagUri.size()), 127);
  if (out) std::copy(kTagUri.begin(), kTagUri.end(), static_cast<char*>(PyUnicode_DATA(out)));
  return out;
}

PyMethodDef fixedCDefinition = {
    "fixed_c", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fixedC)),
    METH_FASTCALL | METH_KEYWORDS, "A fixed tag URI, whatever the text."};

}  // namespace

PYBIND11_MODULE(orvanel_yardstick, m) {
  static const std::string kFixed(kTagUri);
  m.def(
      "fixed", [](std::string_view) { return kFixed; }, pybind11::arg("text"),
      "A fixed tag URI, whatever the text.");
  m.attr("fixed_c") = pybind11::reinterpret_steal<pybind11::object>(
      PyCFunction_NewEx(&fixedCDefinition, nullptr, m.attr("__name__").ptr()));
}
