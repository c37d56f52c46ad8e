// orvanel.convert(): many texts read and written in a form without the GIL, shared among the
// cores as the epc command shares a stream's lines: runs of texts taken in turn by a thread per
// core, each reading into an Epc of its own, the results put back in the order they came.
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "binding.h"

namespace orvanel::python {
namespace {

using namespace pybind11::literals;

// Texts per run: enough that taking one costs little beside it, few enough that the threads
// end together.
constexpr std::size_t kRun = 2048;
// Threads at most, as the epc command has.
constexpr unsigned kMostThreads = 8;
constexpr std::size_t kNone = std::size_t(-1);

// A text refused: its index, why, and the English of a form its scheme lacks (else empty).
struct Refused {
  std::size_t index;
  Refusal refusal;
  std::string message;
};

// One run's results: the forms one after another, where each ends, and the refusals.
struct Run {
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<Refused> refusals;
};

struct Job {
  const std::vector<std::string_view>& texts;
  const ReadOptions& options;
  Form form;
  std::string_view stem;
  bool stopAtFirst;  // errors='raise': texts after a refused one are not needed
  std::vector<Run> runs = std::vector<Run>((texts.size() + kRun - 1) / kRun);
  std::atomic<std::size_t> nextRun{0};
  std::atomic<std::size_t> firstRefused{kNone};

  void work() {
    Epc epc;
    std::size_t textBytes = 0;  // what the last run's forms took, this one's likely size
    for (std::size_t r; (r = nextRun.fetch_add(1)) < runs.size();) {
      // Made here and moved into place when done: runs side by side in `runs` share cache
      // lines, which every text's result would otherwise write to from another thread.
      Run run;
      const std::size_t begin = r * kRun, end = std::min(texts.size(), begin + kRun);
      run.ends.reserve(end - begin);
      run.text.reserve(textBytes + textBytes / 8);
      const auto finish = [&] {
        textBytes = run.text.size();
        runs[r] = std::move(run);
      };
      for (std::size_t i = begin; i < end; ++i) {
        if (stopAtFirst && i > firstRefused.load(std::memory_order_relaxed)) return finish();
        auto refusal = epc.convert(texts[i], options, form, stem, run.text);
        if (refusal) {
          // The scheme named in the English of a form it lacks, while the EPC is at hand.
          std::string message = refusal->kind == RefusalKind::DoesNotFit && refusal->field.empty()
                                    ? formRefusalText(epc, *refusal)
                                    : std::string();
          run.refusals.push_back({i, std::move(*refusal), std::move(message)});
          for (std::size_t seen = firstRefused.load(); i < seen;) {
            if (firstRefused.compare_exchange_weak(seen, i)) break;
          }
        }
        run.ends.push_back(run.text.size());
      }
      finish();
    }
  }
};

py::list convert(const py::iterable& items, const Name<"to">& to,
                 const OptionalName<"scheme">& scheme, const OptionalInt<"filter">& filter,
                 const OptionalInt<"company_prefix_length">& companyPrefixLength,
                 const OptionalGcp& gcp, const OptionalName<"dl_stem">& dlStem,
                 const Name<"errors">& errorsGiven) {
  const std::string_view errors = *errorsGiven;
  if (errors != "raise" && errors != "none") {
    throw py::value_error("errors must be 'raise' or 'none', not " + quotedText(errors));
  }
  // A str is an iterable of its characters, never what was meant.
  if (PyUnicode_Check(items.ptr()) || PyBytes_Check(items.ptr())) {
    throw py::type_error("convert() takes an iterable of str, not one text: convert([text], ...)");
  }
  const Form form = formFrom(*to);
  const std::string stem = stemFrom(dlStem.value);
  const Options o = optionsFrom(scheme.value, filter.value, companyPrefixLength.value, gcp);
  // The texts stay alive, and so their UTF-8, in a tuple of their own while the threads read
  // them: the caller's list may change meanwhile.
  const auto objects = py::reinterpret_steal<py::tuple>(PySequence_Tuple(items.ptr()));
  if (!objects) throw py::error_already_set();
  std::vector<py::object> holders;
  std::vector<std::string_view> texts(objects.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const py::handle item = PyTuple_GET_ITEM(objects.ptr(), Py_ssize_t(i));
    if (!PyUnicode_Check(item.ptr())) {
      throw py::type_error("convert() takes strings; item " + std::to_string(i) + " is " +
                           std::string(py::str(py::type::handle_of(item).attr("__name__"))));
    }
    py::object holder;
    texts[i] = utf8Of(item, holder);
    if (holder) holders.push_back(std::move(holder));
  }
  Job job{texts, o.read, form, stem, errors == "raise"};
  {
    py::gil_scoped_release unlocked;
    const unsigned cores =
        std::max(1u, std::min(std::thread::hardware_concurrency(), kMostThreads));
    const auto threads = unsigned(std::min<std::size_t>(cores, job.runs.size()));
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
      pool.emplace_back([&, t] {
        try {
          job.work();
        } catch (...) {
          failures[t] = std::current_exception();
        }
      });
    }
    try {
      job.work();
    } catch (...) {
      failures[0] = std::current_exception();
    }
    for (auto& thread : pool) thread.join();
    for (auto& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  }
  if (job.stopAtFirst && job.firstRefused != kNone) {
    const std::size_t i = job.firstRefused;
    for (const Refused& r : job.runs[i / kRun].refusals) {
      if (r.index == i) raise(r.refusal, objects[i], r.message);
    }
  }
  py::list out(texts.size());
  std::size_t i = 0;
  for (const Run& run : job.runs) {
    auto refused = run.refusals.begin();
    std::size_t start = 0;
    for (const std::size_t end : run.ends) {
      if (refused != run.refusals.end() && refused->index == i) {
        ++refused;
        out[i] = py::none();
      } else {
        PyObject* text = asciiOrUtf8(std::string_view(run.text).substr(start, end - start));
        PyList_SET_ITEM(out.ptr(), Py_ssize_t(i), text);
      }
      start = end;
      ++i;
    }
  }
  return out;
}

}  // namespace

void defineConvert(py::module_& m) {
  m.def("convert", &convert, "texts"_a, "to"_a, py::kw_only(), "scheme"_a = py::none(),
        "filter"_a = py::none(), "company_prefix_length"_a = py::none(), "gcp"_a = py::none(),
        "dl_stem"_a = py::none(), "errors"_a = "raise",
        R"(Every text of an iterable read as orvanel.read() reads it and written in a form,
as `epc convert --to` does: a list of str in the texts' order.

texts: any iterable of str (a list, a file's lines stripped of their newline...).
to: the form, as Epc.to() names it ('tag-uri', 'hex', 'digital-link', ...).
scheme, filter, company_prefix_length, gcp: as orvanel.read() takes them.
dl_stem: the start of a Digital Link, 'https://id.gs1.org' when None.
errors: 'raise' (the default) raises the orvanel.Refusal of the first text that
  is no EPC, or has no such form; 'none' puts None in its place and goes on.

    >>> orvanel.convert(["3074257BF7194E4000001A85", "30"], "tag-uri", errors="none")
    ['urn:epc:tag:sgtin-96:3.0614141.812345.6789', None]

The work is done without the GIL, shared among the machine's cores (8 at most):
other Python threads run meanwhile. TypeError for an item that is not a str.)");
}

}  // namespace orvanel::python
