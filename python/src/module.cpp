// orvanel._orvanel: the library's Epc, GcpTable and refusals for Python (the package orvanel
// re-exports them, with the stored GCP table and the stubs).
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "binding.h"

namespace orvanel::python {
namespace {

// encode() returns its batch as one list, held whole in memory: ten million EPCs at most.
constexpr long long kMostEncoded = 10'000'000;

// RefusalKind's names, in its order, as Python's orvanel.RefusalKind has them.
constexpr std::array<const char*, 18> kKindNames = {
    "UnknownHeader",  "WrongLength",     "NotHex",         "NotBits",
    "OutOfRange",     "BadCharacter",    "NoPartitionRow", "BadCheckDigit",
    "UnknownForm",    "Malformed",       "UnknownScheme",  "MissingCompanyPrefixLength",
    "DoesNotFit",     "UnknownAi",       "NonZeroPadding", "NotEncodable",
    "DuplicateEntry", "ConflictingEntry"};
static_assert(std::size_t(RefusalKind::ConflictingEntry) + 1 == kKindNames.size());

PyObject* refusalType = nullptr;  // orvanel.Refusal, made once at import

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The names of a list, for a message: "hex, bits, tag-uri".
template <class Names>
std::string listed(const Names& names) {
  std::string out;
  for (std::string_view name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

std::string schemeNames() {
  std::vector<std::string_view> names;
  for (const SchemeInfo& s : schemes()) names.push_back(s.name);
  return listed(names);
}

unsigned widestFilter() {
  unsigned most = 0;
  for (const SchemeInfo& s : schemes()) most = std::max(most, s.hasFilter ? s.maxFilter : 0);
  return most;
}

// The offset in characters of `input` of a byte offset of its UTF-8 (the library counts
// bytes); an offset past the text, or one in bits of a hex or bit text, which is ASCII, is as
// it was.
std::size_t characterOffset(py::handle input, std::size_t position) {
  if (!input || !PyUnicode_Check(input.ptr()) || PyUnicode_IS_ASCII(input.ptr())) return position;
  py::object holder;
  const std::string_view bytes = utf8Of(input, holder);
  if (position > bytes.size()) return position;
  // One character for each byte that does not continue a UTF-8 sequence (10xxxxxx).
  return std::size_t(
      std::count_if(bytes.begin(), bytes.begin() + std::ptrdiff_t(position),
                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string hexOf(const Epc& epc) { return *epc.to(Form::Hex); }

py::object fieldsOf(const Epc& epc) {
  py::dict out;
  for (const Field& f : epc.fields()) out[py::str(f.name)] = py::str(f.value);
  return out;
}

std::vector<Epc> encode(Text text, std::string_view scheme, const std::optional<long long>& filter,
                        const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp,
                        long long count) {
  if (count < 1 || count > kMostEncoded) {
    throw py::value_error("count " + std::to_string(count) + " is not from 1 to " +
                          std::to_string(kMostEncoded));
  }
  const Options o = optionsFrom(std::string(scheme), filter, companyPrefixLength, gcp);
  auto first = Epc::read(text.utf8, o.read);
  if (!first) raise(first.refusal(), text.object);
  // The last first, so that a batch that leaves the serial's range makes nothing.
  if (count > 1) {
    if (auto last = first->withSerialStep(std::uint64_t(count - 1)); !last) {
      raise(last.refusal(), text.object);
    }
  }
  std::vector<Epc> out;
  out.reserve(std::size_t(count));
  out.push_back(std::move(*first));
  for (long long i = 1; i < count; ++i) out.push_back(std::move(*out.front().withSerialStep(i)));
  return out;
}

}  // namespace

const py::detail::type_info& epcType() {
  static const py::detail::type_info* const type = py::detail::get_type_info(typeid(Epc));
  return *type;
}

OwnedEpc owned(std::unique_ptr<Epc> epc) {
  const py::handle made =
      py::detail::type_caster_generic::cast(epc.get(), py::return_value_policy::take_ownership, {},
                                            &epcType(), nullptr, nullptr, nullptr);
  if (!made) throw py::error_already_set();
  epc.release();  // the instance's holder owns it now
  return {py::reinterpret_steal<py::object>(made)};
}

std::string_view utf8Of(py::handle text, py::object& holder) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size))
    return {data, std::size_t(size)};
  PyErr_Clear();
  holder = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"));
  if (!holder) throw py::error_already_set();
  return {PyBytes_AS_STRING(holder.ptr()), std::size_t(PyBytes_GET_SIZE(holder.ptr()))};
}

Options optionsFrom(const std::optional<std::string>& scheme,
                    const std::optional<long long>& filter,
                    const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp) {
  Options o;
  const SchemeInfo* info = nullptr;
  if (scheme) {
    info = schemeNamed(*scheme);
    if (!info)
      throw py::value_error("unknown scheme " + quoted(*scheme) + ": choose " + schemeNames());
    o.read.scheme = info->name;
  }
  if (filter) {
    if (info && !info->hasFilter) throw py::value_error(std::string(info->name) + " has no filter");
    const unsigned most = info ? info->maxFilter : widestFilter();
    if (*filter < 0 || *filter > most) {
      throw py::value_error("filter " + std::to_string(*filter) + " is not from 0 to " +
                            std::to_string(most) +
                            (info ? " (" + std::string(info->name) + ")" : ""));
    }
    o.read.filter = unsigned(*filter);
  }
  if (companyPrefixLength) {
    if (*companyPrefixLength < kShortestCompanyPrefix ||
        *companyPrefixLength > kLongestCompanyPrefix) {
      throw py::value_error("company prefix length " + std::to_string(*companyPrefixLength) +
                            " is not from " + std::to_string(kShortestCompanyPrefix) + " to " +
                            std::to_string(kLongestCompanyPrefix));
    }
    o.read.companyPrefixLength = int(*companyPrefixLength);
  }
  o.gcp = gcp.table;
  o.read.gcp = o.gcp.get();
  return o;
}

Form formFrom(std::string_view name) {
  if (auto form = formNamed(name)) return *form;
  throw py::value_error("unknown form " + quoted(name) + ": choose " + listed(kFormNames));
}

std::string stemFrom(const std::optional<std::string>& stem) {
  if (!stem) return std::string(kDefaultDigitalLinkStem);
  const auto r = checkDigitalLinkStem(*stem);
  if (!r) return *stem;
  // In the words of epc's --dl-stem.
  throw py::value_error(
      "Digital Link stem " + quoted(*stem) +
      (r->kind == RefusalKind::UnknownForm ? " does not start with https:// or http://"
       : r->kind == RefusalKind::WrongLength
           ? " is longer than " + std::to_string(r->maximum) + " bytes"
           : " is not http[s]://host[:port][/path] at character " +
                 std::to_string(r->position + 1) +
                 " (a host and path of letters, digits, - . _ ~ and %XX; no query or fragment)"));
}

void raise(const Refusal& refusal, py::handle input, std::string message) {
  if (message.empty()) message = describe(refusal);
  throw RefusalError{refusal, py::reinterpret_borrow<py::object>(input), std::move(message)};
}

std::string formRefusalText(const Epc& epc, const Refusal& r) {
  if (r.kind == RefusalKind::DoesNotFit && r.field.empty() && !r.detail.empty()) {
    return std::string(epc.scheme().name) + " has no " + r.detail + " form";
  }
  return describe(r);
}

}  // namespace orvanel::python

namespace orvanel::python {
namespace {

using namespace pybind11::literals;

// The EPC in a form, or the refusal raised with the EPC as its input.
std::string formOf(EpcSelf self, std::string_view form, const std::optional<std::string>& stem) {
  const Form f = formFrom(form);
  auto text = self.epc->to(f, stemFrom(stem));
  if (!text) raise(text.refusal(), self.object, formRefusalText(*self.epc, text.refusal()));
  return std::move(*text);
}

void defineEpc(py::module_& m) {
  py::class_<Epc>(m, "Epc",
                  R"(An Electronic Product Code of any scheme of GS1's Tag Data Translation.

Made by orvanel.read() or orvanel.encode(), never directly. An Epc is a value: two
are equal when they have the same scheme and bits, and either may be a dict key or
be pickled (as its scheme and hex) to another process.

    >>> epc = orvanel.read("3074257BF7194E4000001A85")
    >>> epc.scheme, epc.filter
    ('SGTIN-96', 3)
    >>> epc.to("tag-uri")
    'urn:epc:tag:sgtin-96:3.0614141.812345.6789'
)")
      .def_property_readonly(
          "scheme", [](EpcSelf e) { return std::string(e.epc->scheme().name); },
          "The scheme's name, as GS1's TDT names it: 'SGTIN-96', 'SGTIN+'.")
      .def_property_readonly(
          "filter", [](EpcSelf e) { return e.epc->filter(); },
          "The filter value (TDS section 10.1); 0 for GID-96, which has none.")
      .def_property_readonly(
          "hex", [](EpcSelf e) { return hexOf(*e.epc); },
          "The EPC's bits in upper-case hex, zero-padded to whole 16-bit "
          "words, as a tag stores them.")
      .def_property_readonly(
          "fields", [](EpcSelf e) { return fieldsOf(*e.epc); },
          "The scheme's own fields as a dict, named as GS1's TDT names them "
          "({'gs1companyprefix': '0614141', 'itemref': '812345', 'serial': "
          "'6789'}; a '+' scheme's by its AIs: 'gtin', 'serial', ...), the "
          "filter left out.")
      .def("to", &formOf, "form"_a, py::kw_only(), "dl_stem"_a = py::none(),
           R"(The EPC in a form, named as the epc command names it.

form: 'hex', 'bits', 'tag-uri', 'pure-uri', 'raw-uri', 'element-string',
'digital-link', 'ai-json', 'bare', 'dl-hex' or 'dl-base64' (orvanel.FORMS).
dl_stem: the start of a Digital Link, 'https://id.gs1.org' when None.
Raises ValueError for a form or stem that is none, and orvanel.Refusal when the
scheme lacks the form (GID-96 has no element string).)")
      .def(
          "ais",
          [](EpcSelf e) {
            auto ais = e.epc->ais();
            if (!ais) raise(ais.refusal(), e.object);
            py::dict out;
            for (const Ai& a : *ais) out[py::str(a.ai)] = py::str(a.value);
            return out;
          },
          R"(Its GS1 Application Identifiers as a dict, in the element string's order:
{'01': '80614141123458', '21': '6789'}. Raises orvanel.Refusal for a scheme of no
GS1 key (GID-96, USDOD-96, ADI-var).)")
      .def(
          "with_serial_step",
          [](EpcSelf e, std::uint64_t step) {
            auto next = e.epc->withSerialStep(step);
            if (!next) raise(next.refusal(), e.object);
            return std::move(*next);
          },
          "step"_a,
          R"(The same EPC with its numeric serial (or asset, or service reference) raised
by step, a whole number from 0. Raises orvanel.Refusal when the scheme has no
numeric serial or the result leaves its range.)")
      .def(
          "__eq__", [](EpcSelf a, EpcSelf b) { return *a.epc == *b.epc; }, py::is_operator())
      .def("__hash__",
           [](EpcSelf e) {
             return py::hash(py::make_tuple(std::string(e.epc->scheme().name), hexOf(*e.epc)));
           })
      .def("__repr__",
           [](EpcSelf e) {
             return "orvanel.Epc(" + std::string(e.epc->scheme().name) + ", " + hexOf(*e.epc) + ")";
           })
      .def(py::pickle(
          [](EpcSelf e) {
            return py::make_tuple(std::string(e.epc->scheme().name), hexOf(*e.epc));
          },
          [](const py::tuple& state) {
            if (state.size() != 2 || !PyUnicode_Check(state[0].ptr()) ||
                !PyUnicode_Check(state[1].ptr())) {
              throw py::type_error("an Epc's state is its scheme and hex, two str");
            }
            const auto scheme = state[0].cast<std::string>();
            auto epc = Epc::read(state[1].cast<std::string>(), {.scheme = scheme});
            if (!epc) raise(epc.refusal(), state[1]);
            return std::move(*epc);
          }));
}

void defineGcpTable(py::module_& m) {
  py::class_<GcpTable, std::shared_ptr<GcpTable>>(
      m, "GcpTable", R"(GS1's table of GS1 Company Prefix lengths (GCPPrefixFormatList).

A GTIN, element string or Digital Link needs it to become a numbered scheme's EPC
(SGTIN-96 splits the GTIN where the company prefix ends). Pass it as gcp= to
orvanel.read(), encode() or convert(); one table may serve every thread.

GcpTable.import_file(path) reads GS1's XML or JSON file and stores a compact copy
where the epc command keeps its own ('epc gcp import'); GcpTable.load() reads
that copy back.)")
      .def_static(
          "parse",
          [](const py::object& data) {
            if (!PyBytes_Check(data.ptr()) && !PyUnicode_Check(data.ptr())) {
              throw py::type_error("GcpTable.parse() takes bytes or str");
            }
            py::object holder;
            const std::string_view bytes =
                PyBytes_Check(data.ptr())
                    ? std::string_view(PyBytes_AS_STRING(data.ptr()),
                                       std::size_t(PyBytes_GET_SIZE(data.ptr())))
                    : utf8Of(data, holder);
            auto table = GcpTable::parse(bytes);
            if (!table) raise(table.refusal(), py::none());
            return std::make_shared<GcpTable>(std::move(*table));
          },
          "data"_a,
          "GS1's file, XML or JSON, as bytes or str, checked whole; orvanel.Refusal "
          "when it is not one.")
      .def_static(
          "deserialise",
          [](const py::bytes& data) {
            auto table = GcpTable::deserialise(std::string_view(data));
            if (!table) raise(table.refusal(), py::none());
            return std::make_shared<GcpTable>(std::move(*table));
          },
          "data"_a, "The compact form serialise() writes; orvanel.Refusal when it is damaged.")
      .def(
          "serialise", [](const GcpTable& t) { return py::bytes(t.serialise()); },
          "The table in a compact form of its own, which deserialise() reads back.")
      .def(
          "lookup", [](const GcpTable& t, Text digits) { return t.lookup(digits.utf8); },
          "digits"_a,
          "The company prefix length for a key's digits from where its prefix may start (a "
          "GTIN-14 without its indicator digit, an SSCC without its extension digit, a GLN as "
          "it is); None when no prefix is listed for them.")
      .def_property_readonly(
          "date", [](const GcpTable& t) { return std::string(t.date()); },
          "The date GS1's file gives (YYYY-MM-DD...), '' when it gives none.")
      .def("__len__", &GcpTable::size, "How many prefixes it lists.")
      // Pickled in its compact form, as a Dask worker is sent the table its calls read with.
      .def(py::pickle([](const GcpTable& t) { return py::bytes(t.serialise()); },
                      [](const py::bytes& data) {
                        auto table = GcpTable::deserialise(std::string_view(data));
                        if (!table) raise(table.refusal(), py::none());
                        return std::make_shared<GcpTable>(std::move(*table));
                      }))
      .def("__repr__", [](const GcpTable& t) {
        return "<orvanel.GcpTable of " + std::to_string(t.size()) + " prefixes dated " +
               quoted(t.date()) + ">";
      });
}

void defineRefusal(py::module_& m) {
  py::enum_<RefusalKind> kinds(m, "RefusalKind",
                               "What an orvanel.Refusal is about: its kind, which says which of "
                               "field, offset and detail it sets.");
  for (std::size_t i = 0; i < kKindNames.size(); ++i) kinds.value(kKindNames[i], RefusalKind(i));

  refusalType =
      PyErr_NewExceptionWithDoc("orvanel.Refusal",
                                R"(A text that is no EPC, or not one of the scheme asked for.

A ValueError, whose message is the English the epc command prints ("character 3
is not a hex digit"), with what it is about as data:
  kind    an orvanel.RefusalKind: NotHex, BadCheckDigit, OutOfRange, ...
  field   the TDT field or AI at fault ('serial', 'gtin'), '' for the whole input
  offset  where in the input the fault lies: a character of a text (0-based), a
          bit of a binary
  detail  a header, scheme, AI or value the kind names, else ''
  input   the text refused (the Epc, for a refusal of writing one))",
                                PyExc_ValueError, nullptr);
  if (!refusalType) throw py::error_already_set();
  m.attr("Refusal") = py::handle(refusalType);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const RefusalError& e) {
      py::object error = py::reinterpret_borrow<py::object>(refusalType)(e.message);
      error.attr("kind") = py::cast(e.refusal.kind);
      error.attr("field") = py::str(e.refusal.field);
      error.attr("offset") = characterOffset(e.input, e.refusal.position);
      error.attr("detail") = py::str(e.refusal.detail);
      error.attr("input") = e.input;
      PyErr_SetObject(refusalType, error.ptr());
    }
  });
}

void defineReading(py::module_& m) {
  m.def(
      "read",
      [](Text text, const std::optional<std::string>& scheme,
         const std::optional<long long>& filter,
         const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp) {
        const Options o = optionsFrom(scheme, filter, companyPrefixLength, gcp);
        // Read in place into the EPC that Python will own: an Epc moved leaves new storage
        // behind it, which costs a read of SGTIN-96 hex as much as the read itself.
        auto epc = std::make_unique<Epc>();
        if (auto r = epc->assign(text.utf8, o.read)) raise(*r, text.object);
        return owned(std::move(epc));
      },
      "text"_a, py::kw_only(), "scheme"_a = py::none(), "filter"_a = py::none(),
      "company_prefix_length"_a = py::none(), "gcp"_a = py::none(),
      R"(The EPC a text holds, in any form, as `epc decode` reads it.

The form is told by how the text starts: hex (3074257BF7194E4000001A85), bits,
urn:epc:tag:, urn:epc:id:, urn:epc:raw:, an element string '(01)...', AI JSON
'{...}', a Digital Link 'https://...', or a bare identifier 'gtin=...;serial=...'.

scheme: the scheme to make, in any letter case ('SGTIN-96', 'sgtin+'); None for
  the one the text names, or, for a form that names none, the first of its GS1
  key's schemes that holds the value, numbered before '+'.
filter: the filter value (0 to 7 for most schemes), else the text's, or 0.
company_prefix_length: 4 to 12, for a form that does not show where the GS1
  Company Prefix ends (element string, Digital Link, AI JSON, bare identifier).
gcp: an orvanel.GcpTable to look that length up in instead.

    >>> orvanel.read("(01)80614141123458(21)6789", scheme="SGTIN-96",
    ...              filter=3, company_prefix_length=7).hex
    '3074257BF7194E4000001A85'

Raises orvanel.Refusal (a ValueError) when the text is no EPC, saying why;
ValueError for an unknown scheme, or a filter or length out of range; TypeError
for anything but a str.)");
  m.def("encode", &encode, "text"_a, "scheme"_a, py::kw_only(), "filter"_a = py::none(),
        "company_prefix_length"_a = py::none(), "gcp"_a = py::none(), "count"_a = 1,
        R"(The EPCs of a scheme for a text, as `epc encode --scheme` makes them.

Reads text as orvanel.read() does into the scheme named, then makes count EPCs
of consecutive serials from it: a list of count orvanel.Epc, the text's first.

    >>> [e.to("pure-uri") for e in orvanel.encode(
    ...     "(01)80614141123458(21)6789", "SGTIN-96", company_prefix_length=7, count=2)]
    ['urn:epc:id:sgtin:0614141.812345.6789', 'urn:epc:id:sgtin:0614141.812345.6790']

Raises orvanel.Refusal when the text is no EPC of the scheme, or a batch of count
would leave the serial's range (nothing is made then); ValueError for a wrong
argument, a count outside 1 to 10,000,000 among them.)");
}

// The module's functions as Python pickles a builtin function, by name: pybind11's own carry a
// capsule as their self, which no pickle takes, and a Dask worker is sent orvanel.read itself
// (client.map(orvanel.read, texts)). Each forwards its call to pybind11's, unchanged.
constexpr std::array<const char*, 3> kPicklable = {"read", "encode", "convert"};
std::array<PyObject*, kPicklable.size()> bound{};
std::array<PyMethodDef, kPicklable.size()> definitions{};
std::array<std::string, kPicklable.size()> docs;

template <std::size_t I>
PyObject* forward(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  return PyObject_Vectorcall(bound[I], args, std::size_t(count), names);
}

template <std::size_t... I>
void makePicklable(py::module_& m, std::index_sequence<I...>) {
  const py::str package("orvanel");
  (
      [&] {
        bound[I] = py::object(m.attr(kPicklable[I])).release().ptr();
        docs[I] = py::str(py::handle(bound[I]).attr("__doc__"));
        definitions[I] = {kPicklable[I],  // The C API's own idiom: a METH_FASTCALL function stored
                                          // as a PyCFunction.
                          reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(forward<I>)),
                          METH_FASTCALL | METH_KEYWORDS, docs[I].c_str()};
        m.attr(kPicklable[I]) = py::reinterpret_steal<py::object>(
            PyCMethod_New(&definitions[I], m.ptr(), package.ptr(), nullptr));
      }(),
      ...);
}

}  // namespace

}  // namespace orvanel::python

PYBIND11_MODULE(_orvanel, m) {
  namespace py = pybind11;
  using namespace orvanel;
  m.doc() = "The native half of the orvanel package: import orvanel instead.";
  // The types are made in the package's name, which re-exports them, so that their reprs,
  // signatures and pickles name orvanel.Epc.
  m.attr("__name__") = "orvanel";
  python::defineRefusal(m);
  python::defineEpc(m);
  python::defineGcpTable(m);
  python::defineReading(m);
  python::defineConvert(m);
  m.attr("__version__") = std::string(version());
  py::list names;
  for (const SchemeInfo& s : schemes()) names.append(std::string(s.name));
  m.attr("SCHEMES") = py::tuple(names);
  py::list forms;
  for (std::string_view f : kFormNames) forms.append(std::string(f));
  m.attr("FORMS") = py::tuple(forms);
  m.attr("__name__") = "orvanel._orvanel";
  python::makePicklable(m, std::make_index_sequence<python::kPicklable.size()>());
}
