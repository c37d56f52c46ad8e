// orvanel.Epc on CPython's C API, and the calls made once per EPC: read(text) and Epc.to(form).
// Its other methods and properties are pybind11's, set on the type by module.cpp.
#include <array>
#include <new>
#include <string>
#include <vector>

#include "binding.h"

namespace orvanel::python {
namespace {

struct EpcObject {
  PyObject_HEAD;
  Epc epc;
};

PyTypeObject* type = nullptr;
PyObject* generalTo = nullptr;  // pybind11's Epc.to, which takes a stem and keywords
PyObject* readFunction = nullptr;

EpcObject* objectOf(PyObject* object) { return reinterpret_cast<EpcObject*>(object); }

// The memory of EPCs freed, for the next ones read (the GIL guards it): a stream's reads each
// make one and drop it.
constexpr std::size_t kMostKept = 64;
std::array<void*, kMostKept> kept;
std::size_t keptCount = 0;

// A new orvanel.Epc that holds nothing yet, owned by the py::object.
py::object made() {
  void* memory = keptCount ? kept[--keptCount] : PyObject_Malloc(sizeof(EpcObject));
  if (!memory) throw std::bad_alloc();
  auto* object = reinterpret_cast<EpcObject*>(PyObject_Init(static_cast<PyObject*>(memory), type));
  new (&object->epc) Epc();
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(object));
}

void dealloc(PyObject* self) {
  PyTypeObject* of = Py_TYPE(self);
  objectOf(self)->epc.~Epc();
  if (keptCount < kMostKept) {
    kept[keptCount++] = self;
  } else {
    PyObject_Free(self);
  }
  Py_DECREF(of);  // an instance of a heap type holds its type
}

py::object hexOf(PyObject* self) {
  return py::reinterpret_steal<py::object>(written(self, Form::Hex));
}

// The form a str names, or nothing. A caller's loop passes the same str object each time: the
// last one named is known by its address (and kept alive so that the address stays its own).
std::optional<Form> formOfName(PyObject* name) {
  static PyObject* lastName = nullptr;
  static Form lastForm{};
  if (name == lastName) return lastForm;
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (!utf8) {
    PyErr_Clear();
    return std::nullopt;
  }
  const auto form = formNamed({utf8, std::size_t(size)});
  if (form) {
    Py_INCREF(name);
    Py_XDECREF(lastName);
    lastName = name;
    lastForm = *form;
  }
  return form;
}

// Epc.to(form): a form name alone, without pybind11; any other call (a stem, keywords, a wrong
// argument) is pybind11's, which checks and refuses it as it checks read()'s.
PyObject* to(PyObject* self, PyObject* const* args, Py_ssize_t count, PyObject* names) {
  if (count == 1 && !names && PyUnicode_Check(args[0])) {
    if (const auto form = formOfName(args[0])) {
      try {
        return written(self, *form);
      } catch (...) {
        setPythonError();
        return nullptr;
      }
    }
  }
  const auto keywords = names ? PyTuple_GET_SIZE(names) : 0;
  std::vector<PyObject*> all{self};
  all.insert(all.end(), args, args + count + keywords);
  return PyObject_Vectorcall(generalTo, all.data(), std::size_t(count) + 1, names);
}

// Pickled as what read() makes it again from: its hex, whose header names its scheme.
PyObject* reduce(PyObject* self, PyObject*) {
  try {
    return py::make_tuple(py::handle(readFunction), py::make_tuple(hexOf(self))).release().ptr();
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

PyObject* repr(PyObject* self) {
  try {
    const std::string scheme(epcOf(self).scheme().name);
    return asciiOrUtf8("orvanel.Epc(" + scheme + ", " + std::string(py::str(hexOf(self))) + ")");
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

// Equal EPCs have equal bits, and so equal hex.
Py_hash_t hash(PyObject* self) {
  try {
    return PyObject_Hash(hexOf(self).ptr());
  } catch (...) {
    setPythonError();
    return -1;
  }
}

PyObject* compare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !isEpc(a) || !isEpc(b)) Py_RETURN_NOTIMPLEMENTED;
  try {
    const bool same = epcOf(a) == epcOf(b);
    return PyBool_FromLong(same == (op == Py_EQ));
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

constexpr const char* kDoc =
    R"(An Electronic Product Code of any scheme of GS1's Tag Data Translation.

Made by orvanel.read() or orvanel.encode(), never directly. An Epc is a value: two
are equal when they have the same scheme and bits, and either may be a dict key or
be pickled (as its hex) to another process.

    >>> epc = orvanel.read("3074257BF7194E4000001A85")
    >>> epc.scheme, epc.filter
    ('SGTIN-96', 3)
    >>> epc.to("tag-uri")
    'urn:epc:tag:sgtin-96:3.0614141.812345.6789'
)";

PyMethodDef methods[] = {
    {"to", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(to)),
     METH_FASTCALL | METH_KEYWORDS,
     R"(to(self, form, *, dl_stem=None)
--

The EPC in a form, named as the epc command names it.

form: 'hex', 'bits', 'tag-uri', 'pure-uri', 'raw-uri', 'element-string',
'digital-link', 'ai-json', 'bare', 'dl-hex' or 'dl-base64' (orvanel.FORMS).
dl_stem: the start of a Digital Link, 'https://id.gs1.org' when None.
Raises ValueError for a form or stem that is none, and orvanel.Refusal when the
scheme lacks the form (GID-96 has no element string).)"},
    {"__reduce__", reduce, METH_NOARGS, "What pickle makes the Epc again from."},
    {}};

}  // namespace

PyTypeObject* makeEpcType() {
  static PyType_Slot slots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
                                {Py_tp_repr, reinterpret_cast<void*>(repr)},
                                {Py_tp_hash, reinterpret_cast<void*>(hash)},
                                {Py_tp_richcompare, reinterpret_cast<void*>(compare)},
                                {Py_tp_methods, methods},
                                {Py_tp_doc, const_cast<char*>(kDoc)},
                                {}};
  static PyType_Spec spec = {"orvanel.Epc", sizeof(EpcObject), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
  if (!type) throw py::error_already_set();
  return type;
}

void setEpcCalls(py::object general, py::object read) {
  generalTo = general.release().ptr();
  readFunction = read.release().ptr();
}

bool isEpc(py::handle object) { return Py_TYPE(object.ptr()) == type; }

PyObject* written(PyObject* self, Form form, std::string_view stem) {
  const Epc& epc = epcOf(self);
  // Written on the stack, as nearly every form fits; the rest into a string of its own.
  std::array<char, 512> text;
  const auto length = epc.writeTo(form, stem, text);
  if (!length) raise(length.refusal(), self, formRefusalText(epc, length.refusal()));
  if (*length <= text.size()) return asciiOrUtf8({text.data(), *length});
  return asciiOrUtf8(*epc.to(form, stem));
}

const Epc& epcOf(py::handle object) { return objectOf(object.ptr())->epc; }

py::object owned(Epc&& epc) {
  py::object object = made();
  objectOf(object.ptr())->epc = std::move(epc);
  return object;
}

PyObject* readText(PyObject* text) noexcept {
  try {
    py::object holder;
    const std::string_view utf8 = utf8Of(text, holder);
    py::object object = made();
    if (auto r = objectOf(object.ptr())->epc.assign(utf8, {})) raise(*r, text);
    return object.release().ptr();
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

}  // namespace orvanel::python
