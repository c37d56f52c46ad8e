// orvanel._orvanel: the library's Epc, GcpTable and refusals for Python (the package orvanel
// re-exports them, with the stored GCP table and the stubs).
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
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

py::object fieldsOf(const Epc& epc) {
  py::dict out;
  for (const Field& f : epc.fields()) out[py::str(f.name)] = py::str(f.value);
  return out;
}

py::list encode(Text text, const Name<"scheme">& scheme, const OptionalInt<"filter">& filter,
                const OptionalInt<"company_prefix_length">& companyPrefixLength,
                const OptionalGcp& gcp, const Int<"count">& counted) {
  const long long count = *counted;
  if (count < 1 || count > kMostEncoded) {
    throw py::value_error("count " + std::to_string(count) + " is not from 1 to " +
                          std::to_string(kMostEncoded));
  }
  const Options o = optionsFrom(scheme.value, filter.value, companyPrefixLength.value, gcp);
  auto first = Epc::read(text.utf8, o.read);
  if (!first) raise(first.refusal(), text.object);
  // The last first, so that a batch that leaves the serial's range makes nothing.
  if (count > 1) {
    if (auto last = first->withSerialStep(std::uint64_t(count - 1)); !last) {
      raise(last.refusal(), text.object);
    }
  }
  py::list out(static_cast<std::size_t>(count));
  for (long long i = 1; i < count; ++i) {
    PyList_SET_ITEM(out.ptr(), Py_ssize_t(i),
                    owned(std::move(*first->withSerialStep(i))).release().ptr());
  }
  PyList_SET_ITEM(out.ptr(), 0, owned(std::move(*first)).release().ptr());
  return out;
}

}  // namespace

// A name or text as a message quotes it: as repr() writes the str it came from (a lone surrogate
// escaped, so that the message is a str Python can print), its first 64 characters of a longer
// one with its length.
std::string quotedText(std::string_view text) {
  constexpr Py_ssize_t kShown = 64;
  auto str = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "surrogatepass"));
  if (!str) {
    PyErr_Clear();
    str = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "backslashreplace"));
    if (!str) throw py::error_already_set();
  }
  const Py_ssize_t characters = PyUnicode_GET_LENGTH(str.ptr());
  if (characters <= kShown) return std::string(py::repr(str));
  return std::string(py::repr(str[py::slice(0, kShown, 1)])) + "... (" +
         std::to_string(characters) + " characters)";
}

void setRefusal(const RefusalError& e) noexcept {
  try {
    py::object error = py::reinterpret_borrow<py::object>(refusalType)(e.message);
    error.attr("kind") = py::cast(e.refusal.kind);
    error.attr("field") = py::str(e.refusal.field);
    error.attr("offset") = characterOffset(e.input, e.refusal.position);
    error.attr("detail") = py::str(e.refusal.detail);
    error.attr("input") = e.input;
    PyErr_SetObject(refusalType, error.ptr());
  } catch (py::error_already_set& failed) {
    failed.restore();
  }
}

void setPythonError() noexcept {
  try {
    throw;
  } catch (const RefusalError& e) {
    setRefusal(e);
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_SystemError, e.what());
  }
}

namespace {

// An ASCII str of the text's bytes, eight at a time, the last eight overlapping: a form of tens of
// bytes without a call. `high` gathers their bits, so that a caller can tell a byte past ASCII.
PyObject* copiedAscii(std::string_view text, std::uint64_t& high) {
  PyObject* out = PyUnicode_New(Py_ssize_t(text.size()), 127);
  if (!out) throw py::error_already_set();
  auto* to = static_cast<char*>(PyUnicode_DATA(out));
  high = 0;
  if (text.size() < 8) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      to[i] = text[i];
      high |= static_cast<unsigned char>(text[i]);
    }
    return out;
  }
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 < text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
    std::memcpy(to + i, &word, 8);
  }
  std::memcpy(&word, text.data() + text.size() - 8, 8);
  high |= word;
  std::memcpy(to + text.size() - 8, &word, 8);
  return out;
}

}  // namespace

PyObject* ascii(std::string_view text) {
  std::uint64_t high;
  return copiedAscii(text, high);
}

PyObject* asciiOrUtf8(std::string_view text) {
  // Every form is ASCII but the rare UTF-8 of a '+' EPC's or a URI's: that one is made again.
  std::uint64_t high;
  PyObject* out = copiedAscii(text, high);
  if ((high & 0x8080808080808080) == 0) return out;
  Py_DECREF(out);
  out = PyUnicode_FromStringAndSize(text.data(), Py_ssize_t(text.size()));
  if (!out) throw py::error_already_set();
  return out;
}

std::string_view utf8OfAny(py::handle text, py::object& holder) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size))
    return {data, std::size_t(size)};
  PyErr_Clear();
  holder = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"));
  if (!holder) throw py::error_already_set();
  return {PyBytes_AS_STRING(holder.ptr()), std::size_t(PyBytes_GET_SIZE(holder.ptr()))};
}

namespace {

[[noreturn]] void wrongType(std::string_view name, std::string_view wanted, bool orNone,
                            py::handle given) {
  throw py::type_error(std::string(name) + " takes " + std::string(wanted) +
                       (orNone ? " or None" : "") + ", not " +
                       std::string(py::str(py::type::handle_of(given).attr("__name__"))));
}

}  // namespace

long long intOf(std::string_view name, bool orNone, py::handle given) {
  if (PyBool_Check(given.ptr()) || !PyLong_Check(given.ptr())) {
    wrongType(name, "an int", orNone, given);
  }
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(given.ptr(), &overflow);
  if (overflow != 0) {
    throw py::value_error(std::string(name) + " " + std::string(py::str(given)).substr(0, 40) +
                          " is out of range");
  }
  return value;
}

std::string nameOf(std::string_view name, bool orNone, py::handle given) {
  if (!PyUnicode_Check(given.ptr())) wrongType(name, "a str", orNone, given);
  py::object holder;
  return std::string(utf8Of(given, holder));
}

Options optionsFrom(const std::optional<std::string>& scheme,
                    const std::optional<long long>& filter,
                    const std::optional<long long>& companyPrefixLength, const OptionalGcp& gcp) {
  Options o;
  const SchemeInfo* info = nullptr;
  if (scheme) {
    info = schemeNamed(*scheme);
    if (!info)
      throw py::value_error("unknown scheme " + quotedText(*scheme) + ": choose " + schemeNames());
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
  throw py::value_error("unknown form " + quotedText(name) + ": choose " + listed(kFormNames));
}

std::string stemFrom(const std::optional<std::string>& stem) {
  if (!stem) return std::string(kDefaultDigitalLinkStem);
  const auto r = checkDigitalLinkStem(*stem);
  if (!r) return *stem;
  // In the words of epc's --dl-stem.
  throw py::value_error(
      "Digital Link stem " + quotedText(*stem) +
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
  if (r.kind == RefusalKind::DoesNotFit && r.field.empty() && !r.detail.empty() &&
      !epc.scheme().name.empty()) {
    return std::string(epc.scheme().name) + " has no " + r.detail + " form";
  }
  return describe(r);
}

}  // namespace orvanel::python

namespace orvanel::python {
namespace {

using namespace pybind11::literals;

// The EPC in a form, or the refusal raised with the EPC as its input.
py::object formOf(EpcSelf self, const Name<"form">& form, const OptionalName<"dl_stem">& stem) {
  return py::reinterpret_steal<py::object>(
      written(self.object.ptr(), formFrom(*form), stemFrom(stem.value)));
}

// The properties and methods of orvanel.Epc beyond its C API ones (epc_object.cpp).
py::object defineEpc(py::module_& m) {
  const py::handle type(reinterpret_cast<PyObject*>(makeEpcType()));
  m.attr("Epc") = type;
  const py::object property = py::module_::import("builtins").attr("property");
  const auto readOnly = [&](const char* name, auto get, const char* doc) {
    type.attr(name) = property(py::cpp_function(get), py::none(), py::none(), doc);
  };
  const auto method = [&](const char* name, auto call, auto... extra) {
    type.attr(name) = py::cpp_function(call, py::name(name), py::is_method(type), extra...);
  };
  readOnly(
      "scheme", [](EpcSelf e) { return std::string(e.epc().scheme().name); },
      "The scheme's name, as GS1's TDT names it: 'SGTIN-96', 'SGTIN+'.");
  readOnly(
      "filter", [](EpcSelf e) { return e.epc().filter(); },
      "The filter value (TDS section 10.1); 0 for GID-96, which has none.");
  readOnly(
      "hex",
      [](EpcSelf e) {
        return py::reinterpret_steal<py::object>(written(e.object.ptr(), Form::Hex));
      },
      "The EPC's bits in upper-case hex, zero-padded to whole 16-bit words, as a tag stores "
      "them.");
  readOnly(
      "fields", [](EpcSelf e) { return fieldsOf(e.epc()); },
      "The scheme's own fields as a dict, named as GS1's TDT names them ({'gs1companyprefix': "
      "'0614141', 'itemref': '812345', 'serial': '6789'}; a '+' scheme's by its AIs: 'gtin', "
      "'serial', ...), the filter left out.");
  method(
      "ais",
      [](EpcSelf e) {
        auto ais = e.epc().ais();
        if (!ais) raise(ais.refusal(), e.object);
        py::dict out;
        for (const Ai& a : *ais) out[py::str(a.ai)] = py::str(a.value);
        return out;
      },
      R"(Its GS1 Application Identifiers as a dict, in the element string's order:
{'01': '80614141123458', '21': '6789'}. Raises orvanel.Refusal for a scheme of no
GS1 key (GID-96, USDOD-96, ADI-var).)");
  method(
      "with_serial_step",
      [](EpcSelf e, const Int<"step">& step) {
        if (*step < 0) {
          throw py::value_error("step " + std::to_string(*step) + " is below 0: a batch counts up");
        }
        auto next = e.epc().withSerialStep(std::uint64_t(*step));
        if (!next) raise(next.refusal(), e.object);
        return OwnedEpc{owned(std::move(*next))};
      },
      "step"_a,
      R"(The same EPC with its numeric serial (or asset, or service reference) raised
by step, a whole number from 0. Raises orvanel.Refusal when the scheme has no
numeric serial or the result leaves its range.)");
  // The whole of Epc.to, which its C API half hands every call on to but to(form).
  return py::cpp_function(&formOf, py::name("to"), py::is_method(type), "form"_a, py::kw_only(),
                          "dl_stem"_a = py::none());
}

// A table in the compact form of its own, and back: its API and its pickle.
py::bytes compactOf(const GcpTable& t) { return py::bytes(t.serialise()); }
std::shared_ptr<GcpTable> fromCompact(const py::bytes& data) {
  auto table = GcpTable::deserialise(std::string_view(data));
  if (!table) raise(table.refusal(), py::none());
  return std::make_shared<GcpTable>(std::move(*table));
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
          "GS1's file, XML or JSON, as bytes or str, checked whole (its date too); "
          "orvanel.Refusal when it is not one.")
      .def_static(
          "import_file",
          [](const std::filesystem::path& path) {
            auto table = GcpTable::importFile(path);
            if (!table) raise(table.refusal(), py::str(path.string()));
            return std::make_shared<GcpTable>(std::move(*table));
          },
          "path"_a,
          R"(Reads GS1's table (the GCPPrefixFormatList, XML or JSON) from path, checks it
whole, and stores its compact copy where the epc command keeps its own ('epc gcp
import' writes the same file), replacing the old one atomically: whatever fails,
the old copy stays. The file must be a regular one of at most 64 MiB (GS1's own
is some 4 MB).

Returns the table. Raises orvanel.Refusal when the file is not GS1's table, and
OSError when it cannot be read or the copy cannot be written.)")
      .def_static(
          "load",
          []() -> std::shared_ptr<GcpTable> {
            auto table = GcpTable::loadStored();
            if (!table) return nullptr;
            if (!*table) raise(table->refusal(), py::str(GcpTable::storedPath()->string()));
            return std::make_shared<GcpTable>(std::move(**table));
          },
          R"(The stored copy that GcpTable.import_file() or `epc gcp import` wrote, or None
when there is none.

Raises orvanel.Refusal when the copy is damaged (import the table again), and
OSError when it cannot be read.)")
      .def_static(
          "store_path",
          [] {
            auto path = GcpTable::storedPath();
            if (!path) {
              throw std::system_error(ENOENT, std::generic_category(),
                                      "no folder for the GCP table: neither XDG_DATA_HOME nor "
                                      "HOME is set");
            }
            return path->string();
          },
          R"(Where the stored copy lives (it may not exist yet): gcp-prefixes.bin in
$XDG_DATA_HOME/orvanel/ (an unset, empty or relative XDG_DATA_HOME counts as
absent, as the XDG Base Directory rules say), else in $HOME/.local/share/orvanel/.

Raises OSError when neither XDG_DATA_HOME nor HOME gives a folder.)")
      .def_static("deserialise", &fromCompact, "data"_a,
                  "The compact form serialise() writes; orvanel.Refusal when it is damaged.")
      .def("serialise", &compactOf,
           "The table in a compact form of its own, which deserialise() reads back.")
      .def(
          "lookup",
          [](const GcpTable& t, Text digits) {
            auto length = t.find(digits.utf8);
            if (!length) raise(length.refusal(), digits.object);
            return *length;
          },
          "digits"_a,
          "The company prefix length for a key's digits from where its prefix may start (a "
          "GTIN-14 without its indicator digit, an SSCC without its extension digit, a GLN as "
          "it is); None when no prefix is listed for them. orvanel.Refusal for a text that is "
          "not digits alone.")
      .def_property_readonly(
          "date", [](const GcpTable& t) { return std::string(t.date()); },
          "The date GS1's file gives (YYYY-MM-DD...), which parse() requires.")
      .def("__len__", &GcpTable::size, "How many prefixes it lists.")
      // Pickled in its compact form, as a Dask worker is sent the table its calls read with.
      .def(py::pickle(&compactOf, &fromCompact))
      .def("__repr__", [](const GcpTable& t) {
        return "<orvanel.GcpTable of " + std::to_string(t.size()) + " prefixes dated " +
               quotedText(t.date()) + ">";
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
      setRefusal(e);
    } catch (const std::system_error& e) {
      // A file that cannot be read or written: OSError(errno, message), which Python makes the
      // subclass of its errno (FileNotFoundError, PermissionError...).
      auto args = py::make_tuple(e.code().value(), e.what());
      PyErr_SetObject(PyExc_OSError, args.ptr());
    }
  });
}

void defineReading(py::module_& m) {
  m.def(
      "read",
      [](Text text, const OptionalName<"scheme">& scheme, const OptionalInt<"filter">& filter,
         const OptionalInt<"company_prefix_length">& companyPrefixLength, const OptionalGcp& gcp) {
        const Options o = optionsFrom(scheme.value, filter.value, companyPrefixLength.value, gcp);
        auto epc = Epc::read(text.utf8, o.read);
        if (!epc) raise(epc.refusal(), text.object);
        return OwnedEpc{owned(std::move(*epc))};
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
static_assert(std::string_view(kPicklable[0]) == "read");
std::array<PyObject*, kPicklable.size()> bound{};
std::array<PyMethodDef, kPicklable.size()> definitions{};
std::array<std::string, kPicklable.size()> docs;

template <std::size_t I>
PyObject* forward(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  // read(text) alone, a stream's call for every EPC, is read without pybind11's dispatch.
  if (I == 0 && count == 1 && !names && PyUnicode_Check(args[0])) return readText(args[0]);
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
  const py::object generalTo = python::defineEpc(m);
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
  python::setEpcCalls(generalTo, m.attr("read"));
}
