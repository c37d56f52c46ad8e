// What the module's two files share: a Python text as UTF-8, the options every reading call
// takes, checked as Python arguments, and the refusal raised as orvanel.Refusal.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <orvanel/epc.hpp>

namespace orvanel::python {

namespace py = pybind11;

// A str argument as the UTF-8 the library reads. A lone surrogate, which UTF-8 cannot hold, is
// passed through as its three bytes (Python's "surrogatepass"): invalid UTF-8, which the codec
// refuses as it refuses any, so a bad text is a Refusal however it is bad.
struct Text {
  py::handle object;
  std::string_view utf8;
};

// The UTF-8 of a str, whose bytes `holder` keeps alive when they are not the str's own: an
// ASCII str's are its characters, the rest the C API's encoding of them.
std::string_view utf8OfAny(py::handle text, py::object& holder);
inline std::string_view utf8Of(py::handle text, py::object& holder) {
  if (PyUnicode_IS_COMPACT_ASCII(text.ptr())) {
    return {static_cast<const char*>(PyUnicode_DATA(text.ptr())),
            std::size_t(PyUnicode_GET_LENGTH(text.ptr()))};
  }
  return utf8OfAny(text, holder);
}

// An argument's name, known when the module compiles, for the messages of its type's caster.
template <std::size_t N>
struct ArgName {
  char text[N];
  constexpr ArgName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit
};
// An int argument and only an int (a bool is an int to Python, never a filter or a step), or
// None where Optional: a TypeError in the module's own words for any other type, a ValueError
// for an int past 64 bits.
template <ArgName Label, bool Optional>
struct IntArg {
  std::optional<long long> value;
  long long operator*() const { return *value; }
};
template <ArgName Label>
using Int = IntArg<Label, false>;
template <ArgName Label>
using OptionalInt = IntArg<Label, true>;
// A str argument that names a form, a scheme or a setting, or None where Optional: TypeError
// for any other type; a lone surrogate is passed as its bytes (see Text), so that a str that
// names nothing is the ValueError of an unknown name, however it is made.
template <ArgName Label, bool Optional>
struct NameArg {
  std::optional<std::string> value;
  const std::string& operator*() const { return *value; }
};
template <ArgName Label>
using Name = NameArg<Label, false>;
template <ArgName Label>
using OptionalName = NameArg<Label, true>;
// The value of an argument as IntArg and NameArg take it, or the error they raise ("filter
// takes an int or None, not bool").
long long intOf(std::string_view name, bool orNone, py::handle given);
std::string nameOf(std::string_view name, bool orNone, py::handle given);

// A gcp= argument: a GcpTable, or None for no table (told from None at once, where pybind11's
// own caster would look for the table among other modules' types first, on every call).
struct OptionalGcp {
  std::shared_ptr<GcpTable> table;
};

// orvanel.Epc, a type of CPython's own C API (epc_object.cpp): read() and Epc.to() are the calls
// a stream makes for every EPC, and pybind11's dispatch and instance registry cost several times
// the codec's work on them. The object holds the library's Epc, which picks its own fast road.
PyTypeObject* makeEpcType();  // at import, once
bool isEpc(py::handle object);
// The library's Epc of an orvanel.Epc (isEpc()).
const Epc& epcOf(py::handle object);
// The EPC in a form as a str; a form the scheme lacks raised as orvanel.Refusal.
PyObject* written(PyObject* self, Form form, std::string_view stem = kDefaultDigitalLinkStem);
// An orvanel.Epc that owns `epc`.
py::object owned(Epc&& epc);
// read(text) with no option: the text read; nullptr with the Python error set on a refusal.
PyObject* readText(PyObject* text) noexcept;
// Epc.to's methods and the functions that call it, set once the pybind11 halves are made: the
// call with a stem or keywords, which the C API's `to` hands on, and read, which __reduce__ names.
void setEpcCalls(py::object generalTo, py::object read);

// An orvanel.Epc as the self of a pybind11 call, its library Epc made only when a call asks for
// it, and one made for Python to own.
struct EpcSelf {
  py::handle object;
  const Epc& epc() const { return epcOf(object); }
};
struct OwnedEpc {
  py::object object;
};

// The C++ exception being handled as the Python error it stands for, at the edge of a call of
// the C API: a refusal as orvanel.Refusal, pybind11's errors as theirs, no memory as MemoryError.
void setPythonError() noexcept;
// A form as a str: the library writes ASCII but for a text that holds other characters, which
// is decoded as the UTF-8 it is.
PyObject* asciiOrUtf8(std::string_view text);
// The same of a text known to be ASCII.
PyObject* ascii(std::string_view text);

// The keyword arguments of read(), encode() and convert(), checked: a name no scheme has, a
// filter the scheme cannot hold or a company prefix length outside 4 to 12 raise
// ValueError before any text is read.
struct Options {
  ReadOptions read;
  std::shared_ptr<const GcpTable> gcp;  // kept alive while read points to it
};
Options optionsFrom(const std::optional<std::string>& scheme,
                    const std::optional<long long>& filter,
                    const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp);

// A name or text as the module's messages quote it: as repr() writes it, cut after 64
// characters.
std::string quotedText(std::string_view text);

// The form so named, else ValueError naming the forms there are.
Form formFrom(std::string_view name);
// The Digital Link stem given, or GS1's; ValueError when the library would refuse it.
std::string stemFrom(const std::optional<std::string>& stem);

// A refusal on its way out as orvanel.Refusal, with the text it was about and its English.
struct RefusalError {
  Refusal refusal;
  py::object input;
  std::string message;
};
// Raises the refusal, in the English of describe() unless `message` is given.
[[noreturn]] void raise(const Refusal& refusal, py::handle input, std::string message = {});
// The English the epc command prints for a refusal of writing `epc` in a form: a form the
// scheme lacks is named with the scheme, as `epc convert` names it.
std::string formRefusalText(const Epc& epc, const Refusal& refusal);

// convert(), in convert.cpp.
void defineConvert(py::module_& m);

}  // namespace orvanel::python

namespace pybind11::detail {

// str, and only str: bytes and None are a TypeError, as Python code expects of a text argument.
template <>
struct type_caster<orvanel::python::Text> {
  PYBIND11_TYPE_CASTER(orvanel::python::Text, const_name("str"));
  bool load(handle source, bool) {
    if (!source || !PyUnicode_Check(source.ptr())) return false;
    value.object = source;
    value.utf8 = orvanel::python::utf8Of(source, holder_);
    return true;
  }

 private:
  object holder_;
};

template <>
struct type_caster<orvanel::python::EpcSelf> {
  PYBIND11_TYPE_CASTER(orvanel::python::EpcSelf, const_name("orvanel.Epc"));
  bool load(handle source, bool) {
    if (!source || !orvanel::python::isEpc(source)) return false;
    value.object = source;
    return true;
  }
};

template <>
struct type_caster<orvanel::python::OwnedEpc> {
  PYBIND11_TYPE_CASTER(orvanel::python::OwnedEpc, const_name("orvanel.Epc"));
  bool load(handle, bool) { return false; }  // a result, never an argument
  static handle cast(orvanel::python::OwnedEpc made, return_value_policy, handle) {
    return made.object.release();
  }
};

template <orvanel::python::ArgName Label, bool Optional>
struct type_caster<orvanel::python::IntArg<Label, Optional>> {
  using Value = orvanel::python::IntArg<Label, Optional>;
  PYBIND11_TYPE_CASTER(Value, const_name<Optional>("Optional[int]", "int"));
  bool load(handle source, bool) {
    if (Optional && source.is_none()) return true;
    value.value = orvanel::python::intOf(Label.text, Optional, source);
    return true;
  }
};

template <orvanel::python::ArgName Label, bool Optional>
struct type_caster<orvanel::python::NameArg<Label, Optional>> {
  using Value = orvanel::python::NameArg<Label, Optional>;
  PYBIND11_TYPE_CASTER(Value, const_name<Optional>("Optional[str]", "str"));
  bool load(handle source, bool) {
    if (Optional && source.is_none()) return true;
    value.value = orvanel::python::nameOf(Label.text, Optional, source);
    return true;
  }
};

template <>
struct type_caster<orvanel::python::OptionalGcp> {
  PYBIND11_TYPE_CASTER(orvanel::python::OptionalGcp, const_name("Optional[orvanel.GcpTable]"));
  bool load(handle source, bool convert) {
    if (source.is_none()) return true;
    copyable_holder_caster<orvanel::GcpTable, std::shared_ptr<orvanel::GcpTable>> table;
    if (!table.load(source, convert)) return false;
    value.table = static_cast<std::shared_ptr<orvanel::GcpTable>>(table);
    return true;
  }
};

}  // namespace pybind11::detail
