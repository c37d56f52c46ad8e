// What the module's two files share: a Python text as UTF-8, the options every reading call
// takes, checked as Python arguments, and the refusal raised as orvanel.Refusal.
#pragma once

#include <pybind11/pybind11.h>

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

// The UTF-8 of a str, whose bytes `holder` keeps alive when they are not the str's own.
std::string_view utf8Of(py::handle text, py::object& holder);

// A gcp= argument: a GcpTable, or None for no table (told from None at once, where pybind11's
// own caster would look for the table among other modules' types first, on every call).
struct OptionalGcp {
  std::shared_ptr<GcpTable> table;
};

// An orvanel.Epc as the self of its calls, and one made for Python to own: found by a type
// looked up once, where pybind11 looks a bound type up by its C++ name on every call that takes
// or returns one, which costs a read and a write a sixth of their time.
struct EpcSelf {
  py::handle object;
  const Epc* epc = nullptr;
};
struct OwnedEpc {
  py::object object;
};
const py::detail::type_info& epcType();
OwnedEpc owned(std::unique_ptr<Epc> epc);

// The keyword arguments of read(), encode() and convert(), checked: a name no scheme has, a
// filter the scheme cannot hold or a company prefix length outside GS1's 6 to 12 raise
// ValueError before any text is read.
struct Options {
  ReadOptions read;
  std::shared_ptr<const GcpTable> gcp;  // kept alive while read points to it
};
Options optionsFrom(const std::optional<std::string>& scheme,
                    const std::optional<long long>& filter,
                    const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp);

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
    const auto& type = orvanel::python::epcType();
    if (!source || !PyObject_TypeCheck(source.ptr(), type.type)) return false;
    auto held = reinterpret_cast<instance*>(source.ptr())->get_value_and_holder(&type, false);
    if (!held || !held.holder_constructed()) return false;  // made by Epc.__new__ alone
    value.object = source;
    value.epc = held.value_ptr<orvanel::Epc>();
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
