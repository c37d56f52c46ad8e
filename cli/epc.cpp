#include "epc.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

#include <orvanel/version.h>
#include <orvanel/epc.hpp>
#include "batches.h"
#include "data_store.h"
#include "epc_table.h"
#include "epc_tid.h"
#include "option_table.h"
#include "quote.h"
#include "refusal_text.h"

namespace orvanel::cli {
namespace {

constexpr std::string_view kProgram = "epc";
// Ends in its own newline because it is appended to the output as it is.
constexpr std::string_view kVersion = "epc (Orvanel) " ORVANEL_VERSION "\n";

constexpr auto kColumnNames = epc::namesOf(epc::kColumns);
consteval std::size_t column(std::string_view name) { return epc::columnIn(epc::kColumns, name); }
constexpr std::size_t kFields = column("fields");
// JSON writes each field as a member of its own in the place of the fields column.
static_assert(kFields + 1 == kColumnNames.size(), "the fields column is the last");

// The columns that hold a form of the EPC, by the table, and their forms, written in one call.
constexpr std::size_t kFormColumnCount =
    std::size_t(std::count_if(epc::kColumns.begin(), epc::kColumns.end(),
                              [](const epc::ColumnSpec& c) { return c.form.has_value(); }));
constexpr auto kFormColumns = [] {
  std::array<std::size_t, kFormColumnCount> columns{};
  for (std::size_t i = 0, n = 0; i < epc::kColumns.size(); ++i) {
    if (epc::kColumns[i].form) columns[n++] = i;
  }
  return columns;
}();
constexpr auto kColumnForms = [] {
  std::array<Form, kFormColumnCount> forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) forms[i] = *epc::kColumns[kFormColumns[i]].form;
  return forms;
}();

// The options of one command as given, by their row in epc::kOptions; the
// code names a row by its long name, found when it compiles.
struct Given {
  using Row = OptionRow<epc::kOptions>;
  // The three arrays run parallel to epc::kOptions. CLI11 is given references to the elements of
  // values and flags and to inputs, so a Given must stay in place until parsing is over.
  std::array<std::string, epc::kOptions.size()> values;
  std::array<bool, epc::kOptions.size()> flags{};
  // Null for an option that the command does not take.
  std::array<CLI::Option*, epc::kOptions.size()> options{};
  std::vector<std::string> inputs;

  bool has(Row row) const {
    return options[row.index] != nullptr && options[row.index]->count() > 0;
  }
  const std::string& value(Row row) const { return values[row.index]; }
  bool flag(Row row) const { return flags[row.index]; }
};

// Throws, and never returns, so a caller needs no return after it. The exit code 2 and the pointer
// to the command's help come from guard.
[[noreturn]] void usage(std::string message) { throw Failure{kUsage, std::move(message)}; }

// Accepts plain decimal digits only. The end must be the end of the text, so "7x" fails; a leading
// zero fails, so "07" does too, while "0" passes when low is 0. Signs, empty text and numbers too
// big for unsigned are already errors of from_chars.
unsigned smallNumber(std::string_view option, std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high ||
      (text.size() > 1 && text[0] == '0')) {
    usage(std::string(option) + " " + quoteInput(text) + " is not a number from " +
          std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// What each input becomes, from the options.
struct Settings {
  unsigned command = 0;
  ReadOptions read;
  std::string scheme;
  std::optional<Form> to;
  Format format = Format::Tsv;
  bool pc = false, long_ = false;
  std::uint64_t count = 1;
  std::string stem{kDefaultDigitalLinkStem};
  std::optional<GcpTable> gcp;
};

Settings settingsFrom(unsigned command, const Given& given) {
  Settings s;
  s.command = command;
  if (given.has("format")) s.format = parseFormat(given.value("format"));
  if (given.has("scheme")) {
    const std::string& name = given.value("scheme");
    const SchemeInfo* scheme = schemeNamed(name);
    if (!scheme) usage("unknown scheme " + quoteInput(name));
    s.scheme = scheme->name;
    s.read.scheme = scheme->name;  // the table's own text, which outlives the settings
  } else if (command == epc::kEncode) {
    usage("encode needs --scheme");
  }
  if (given.has("to")) {
    s.to = formNamed(given.value("to"));
    if (!s.to) {
      std::string forms;
      for (std::string_view f : kFormNames) forms += (forms.empty() ? "" : ", ") + std::string(f);
      usage("unknown form " + quoteInput(given.value("to")) + ": choose " + forms);
    }
  } else if (command == epc::kConvert) {
    usage("convert needs --to");
  } else if (command == epc::kEncode) {
    s.to = Form::Hex;
  }
  if (given.has("filter")) {
    // The scheme asked for bounds it; otherwise the widest filter, and each input's scheme.
    unsigned most = 0;
    for (const SchemeInfo& scheme : schemes()) {
      if (s.scheme.empty() || scheme.name == s.scheme) most = std::max(most, scheme.maxFilter);
    }
    if (!s.scheme.empty() && !schemeNamed(s.scheme)->hasFilter) usage(s.scheme + " has no filter");
    s.read.filter = smallNumber("filter", given.value("filter"), 0, most);
  }
  if (given.has("company-prefix-length")) {
    s.read.companyPrefixLength =
        int(smallNumber("company prefix length", given.value("company-prefix-length"),
                        kShortestCompanyPrefix, kLongestCompanyPrefix));
  }
  if (given.has("dl-stem")) {
    s.stem = given.value("dl-stem");
    if (auto r = checkDigitalLinkStem(s.stem)) {
      usage("Digital Link stem " + quoteInput(s.stem) +
            (r->kind == RefusalKind::UnknownForm ? " does not start with https:// or http://"
             : r->kind == RefusalKind::WrongLength
                 ? " is longer than " + std::to_string(r->maximum) + " bytes"
                 : " is not http[s]://host[:port][/path] at character " +
                       std::to_string(r->position + 1) +
                       " (a host and path of letters, digits, - . _ ~ and %XX; no query or "
                       "fragment)"));
    }
    while (s.stem.back() == '/') s.stem.pop_back();  // as the codec writes it
  }
  if (given.has("count")) {
    const std::string& text = given.value("count");
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), s.count);
    if (error != std::errc() || end != text.data() + text.size() || s.count == 0 ||
        text[0] == '0') {
      usage("count " + quoteInput(text) + " is not a whole number from 1");
    }
  }
  s.pc = given.flag("pc");
  s.long_ = given.flag("long") || command == epc::kDecode;
  return s;
}

// Whether a field's value holds ';', '=' or '%', which the fields column escapes: eight bytes at
// a time, each byte compared with the three at once (a byte that is zero after an xor is a match).
bool holdsFieldSeparator(std::string_view value) {
  // Multiplying kOnes by c puts c in each byte, and the xor turns a matching byte to 0.
  // Subtracting 1 from 0 borrows and sets the high bit: 0x3B ^ 0x3B = 0, then 0xFF, a match. A
  // byte of 0x01 becomes 0x00, no match. The borrow can mark a byte above a true match wrongly,
  // but never without one, so the yes or no is exact though the position would not be.
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  auto matches = [&](std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  std::size_t i = 0;
  for (; i + 8 <= value.size(); i += 8) {
    // memcpy reads the eight bytes at any alignment; their order in the word does not matter, as
    // only the presence of a match is asked.
    std::uint64_t word;
    std::memcpy(&word, value.data() + i, 8);
    if (matches(word, ';') || matches(word, '=') || matches(word, '%')) return true;
  }
  // The last bytes, at most seven, that do not fill a word.
  for (; i < value.size(); ++i) {
    if (value[i] == ';' || value[i] == '=' || value[i] == '%') return true;
  }
  return false;
}

// The EPC after a reader's PC word (EPC Gen2 air interface 6.3.2.1.2.2): its
// first 5 bits count the 16-bit words of the EPC, its bit 0x0100 (T) is 0
// for a GS1 EPC.
std::optional<std::string> pcProblem(std::string_view text) {
  unsigned pc = 0;
  const bool hex = text.size() >= 4 && std::all_of(text.begin(), text.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
  if (!hex || std::from_chars(text.data(), text.data() + 4, pc, 16).ptr != text.data() + 4) {
    return "is not hex of a PC word and an EPC";
  }
  const std::size_t words = pc >> 11, given = (text.size() - 4) / 4;
  if (pc & 0x0100)
    return "PC word " + std::string(text.substr(0, 4)) +
           " marks an ISO UII, not an EPC (toggle bit 1)";
  if (words * 4 != text.size() - 4) {
    return "PC word " + std::string(text.substr(0, 4)) + " says " + std::to_string(words) +
           " words of EPC, but " +
           (text.size() % 4 ? "the rest is not whole words" : std::to_string(given) + " follow");
  }
  return std::nullopt;
}

// Why an EPC was not written in a form: a form its scheme lacks named with the scheme.
std::string formRefusal(const Epc& epc, const Refusal& r) {
  return r.kind == RefusalKind::DoesNotFit && r.field.empty() && !epc.scheme().name.empty()
             ? std::string(epc.scheme().name) + " has no " + r.detail + " form"
             : describe(r);
}

// Copies a text and returns the end.
char* copy(std::string_view text, char* to) { return std::copy(text.begin(), text.end(), to); }

class Runner {
 public:
  Runner(const Settings& s, Writer& out, Reporter& reporter)
      : s_(s),
        printer_(out, s.long_ || s.format != Format::Tsv ? s.format : Format::Text,
                 s.long_ ? std::span<const std::string_view>(kColumnNames)
                         : std::span<const std::string_view>(
                               &kFormNames[std::size_t(s.to.value_or(Form::Hex))], 1)),
        reporter_(reporter) {}

  void handle(std::string_view text, std::size_t lineNumber = 0,
              std::optional<std::size_t> characters = std::nullopt) {
    if (characters) return report(lineNumber, text, characters, "is too long for any EPC form");
    std::string_view epcText = text;
    if (s_.pc) {
      if (auto problem = pcProblem(text)) return report(lineNumber, text, {}, *problem);
      epcText = text.substr(4);
    }
    if (!s_.long_ && s_.count == 1) {
      // One form of one EPC: the library reads and writes it in one call, AI forms into AI forms
      // without a company prefix length.
      form_.clear();
      if (auto r = epc_.convert(epcText, s_.read, *s_.to, s_.stem, form_)) {
        return report(lineNumber, text, {}, formRefusal(epc_, *r));
      }
      const std::string_view values[] = {form_};
      printer_.print(values);
      return;
    }
    if (auto r = epc_.assign(epcText, s_.read)) return report(lineNumber, text, {}, describe(*r));
    if (s_.count > 1) {
      // The last of the batch first, so that a batch out of range prints nothing.
      auto last = epc_.withSerialStep(s_.count - 1);
      if (!last) {
        const auto& r = last.refusal();
        return report(lineNumber, text, {},
                      r.kind == RefusalKind::DoesNotFit
                          ? "--count needs a numeric serial, which " +
                                std::string(epc_.scheme().name) + " does not have"
                      : r.kind == RefusalKind::OutOfRange
                          ? "a batch of " + std::to_string(s_.count) +
                                " would leave the range of " + r.field +
                                (r.maximum > 0 ? ", " + std::to_string(r.minimum) + " to " +
                                                     std::to_string(r.maximum)
                                               : std::string())
                          : describe(r));
      }
    }
    for (std::uint64_t i = 0; i < s_.count; ++i) {
      if (i == 0) {
        if (!print(text, epc_, lineNumber)) return;
        continue;
      }
      auto next = epc_.withSerialStep(i);
      if (!next || !print(text, *next, lineNumber)) return;
    }
  }

  // Called after the inputs when one runner prints everything, and before them when batches do,
  // since their runners leave the header out.
  void finish() { printer_.printHeader(); }
  // Another runner of the same settings writes the CSV header.
  void omitHeader() { printer_.omitHeader(); }

 private:
  bool print(std::string_view input, const Epc& epc, std::size_t lineNumber) {
    if (!s_.long_) {
      form_.clear();
      if (auto r = epc.appendTo(*s_.to, s_.stem, form_)) {
        report(lineNumber, input, {}, formRefusal(epc, *r));
        return false;
      }
      const std::string_view values[] = {form_};
      printer_.print(values);
      return true;
    }
    // A form the scheme lacks, or that needs what is not known, is an empty column.
    for (auto& text : forms_) text.clear();
    epc.appendTo(kColumnForms, s_.stem, forms_);
    const auto fields = std::span(fields_).first(epc.fields(fields_, fieldTexts_));
    auto& values = values_;
    for (std::size_t i = 0; i < kFormColumns.size(); ++i) values[kFormColumns[i]] = forms_[i];
    values[column("input")] = input;
    values[column("scheme")] = epc.scheme().name;
    // GID-96 has no filter field (TDS 1.13 section 14.5.11): its column is empty.
    values[column("filter")] =
        epc.scheme().hasFilter
            ? std::string_view(
                  filter_.data(),
                  std::size_t(writeDecimal(epc.filter(), filter_.data()) - filter_.data()))
            : std::string_view();
    std::size_t n = kFields;
    if (s_.format == Format::Json) {
      std::copy(kColumnNames.begin(), kColumnNames.end(), names_.begin());
      for (const auto& [name, value] : fields) {
        names_[n] = name;
        values[n++] = value;
      }
      printer_.print({values.data(), n}, {names_.data(), n});
      return true;
    }
    // name=value;name=value..., sized once and written in place. A value's ';', '=' and '%'
    // are written %3B, %3D and %25, so that the column splits one way only: the rare record
    // that holds one is given room for every character as three.
    std::size_t size = 0;
    // The values stand one after the other in fieldTexts_: looked at in one pass.
    const bool escapes = holdsFieldSeparator(fieldTexts_);
    for (const auto& [name, value] : fields) size += name.size() + value.size() + 2;
    if (escapes) {
      for (const auto& field : fields) size += 2 * field.value.size();
    }
    // The column's storage only grows, so that a stream sizes it once.
    std::string& text = fieldsColumn_;
    if (text.size() < size) text.resize(size);
    char* const start = text.data();
    char* at = start;
    for (const auto& [name, value] : fields) {
      if (at != start) *at++ = ';';
      at = copy(name, at);
      *at++ = '=';
      if (!escapes || !holdsFieldSeparator(value)) {
        at = copy(value, at);
        continue;
      }
      for (const char c : value) {
        if (c != ';' && c != '=' && c != '%') {
          *at++ = c;
          continue;
        }
        *at++ = '%';
        at = writeHexByte(static_cast<unsigned char>(c), at);
      }
    }
    values[n++] = {start, std::size_t(at - start)};
    printer_.print({values.data(), n});
    return true;
  }

  void report(std::size_t lineNumber, std::string_view input, std::optional<std::size_t> characters,
              std::string_view reason) {
    reportInput(reporter_, lineNumber, input, characters, reason);
  }

  const Settings& s_;
  // What each record is read into and written from, kept from one record to the next, so that
  // a stream of EPCs asks for no new memory.
  Epc epc_;
  std::string form_;  // the one form of a record that is not --long
  std::array<std::string, kFormColumnCount> forms_;
  std::string fieldsColumn_;
  std::array<FieldView, kMostFields> fields_;
  std::string fieldTexts_;  // the values fields_ view
  std::array<char, 20> filter_{};
  RecordPrinter printer_;
  Reporter& reporter_;
  // A record's values and names: the columns, then in JSON each field.
  std::array<std::string_view, kColumnNames.size() + kMostFields> values_{};
  std::array<std::string_view, kColumnNames.size() + kMostFields> names_{};
};

// Where the GCP table's copy lives, or the report that there is no folder for it.
std::filesystem::path gcpCopyPath() {
  if (auto path = GcpTable::storedPath()) return *path;
  throw Failure{kFailure, "no folder for the GCP table: neither XDG_DATA_HOME nor HOME is set"};
}

int gcpCommand(const std::vector<std::string>& args, Writer& out, Reporter& reporter) {
  CLI::App app("", "gcp");
  std::vector<std::string> operands;
  app.add_option("ARGUMENTS", operands);
  if (!parseArguments(app, epc::help("gcp"), kVersion, args, out)) return kOk;
  const std::string action = operands.empty() ? std::string() : operands[0];
  if (action == "import" && operands.size() == 2) {
    const std::filesystem::path copy = gcpCopyPath();
    auto table = GcpTable::importFile(operands[1], copy);
    if (!table) {
      const std::string why = importRefusalText(
          table.refusal(), "is neither GS1's GCPPrefixFormatList in XML nor in JSON", "entry",
          "lists no prefixes");
      reporter.report("table " + quoteInput(operands[1]) + ": " + why +
                      " (the table in use is kept)");
      return kFailure;
    }
    out.append("imported " + std::to_string(table->size()) + " prefixes dated " +
               std::string(table->date()) + " into " + copy.string() + "\n");
    return kOk;
  }
  if (action == "show" && operands.size() == 1) {
    const std::filesystem::path copy = gcpCopyPath();
    auto table = GcpTable::loadStored(copy);
    if (!table) {
      out.append("no table: import GS1's with 'epc gcp import FILE' (it would go to " +
                 copy.string() + ")\n");
      return kOk;
    }
    if (!*table) {
      reporter.report("the table at " + copy.string() + " is damaged (" +
                      describe(table->refusal()) + "): import it again");
      return kFailure;
    }
    out.append("path\t" + copy.string() + "\ndate\t" + std::string((*table)->date()) +
               "\nentries\t" + std::to_string((*table)->size()) + "\nbytes\t" +
               std::to_string(fileSize(copy)) + "\n");
    return kOk;
  }
  usage("gcp takes 'import FILE' or 'show'");
}

int codecCommand(unsigned command, const std::vector<std::string>& args, Input& in, Writer& out,
                 Reporter& reporter, unsigned threads) {
  const std::size_t index = std::size_t(std::countr_zero(command));
  CLI::App app("", std::string(epc::kCommands[index].name));
  Given given;
  for (std::size_t i = 0; i < epc::kOptions.size(); ++i) {
    const auto& o = epc::kOptions[i];
    if (!(o.commands & command) || o.longName == "help" || o.longName == "version") continue;
    const std::string names = cliNames(o);
    given.options[i] = o.value.empty() ? app.add_flag(names, given.flags[i])
                                       : app.add_option(names, given.values[i]);
  }
  app.add_option("INPUT", given.inputs);
  if (!parseArguments(app, epc::help(epc::kCommands[index].name), kVersion, args, out)) return kOk;
  Settings settings = settingsFrom(command, given);
  // GS1's table, when imported and no length is given.
  if (settings.read.companyPrefixLength < 0) {
    settings.gcp = storedOrReported<GcpTable>("GCP table", reporter);
    if (settings.gcp) settings.read.gcp = &*settings.gcp;
  }
  Runner runner(settings, out, reporter);
  // Lines of standard input are handled in batches by several threads, each with a runner
  // of its own, but for a batch of serials, whose records from one line are not bounded.
  if (threads > 1 && given.inputs.empty() && settings.count == 1) {
    runner.finish();
    forEachLineInBatches(in, out, reporter, threads, [&](Writer& to, Reporter& reports) {
      auto own = std::make_shared<Runner>(settings, to, reports);
      own->omitHeader();
      return
          [own](std::string_view text, std::size_t number, std::optional<std::size_t> characters) {
            own->handle(text, number, characters);
          };
    });
    return reporter.exitCode();
  }
  forEachInput(
      given.inputs, in, out, reporter,
      [&](std::string_view text, std::size_t number, std::optional<std::size_t> characters) {
        runner.handle(text, number, characters);
      });
  runner.finish();
  return reporter.exitCode();
}

}  // namespace

int runEpc(const std::vector<std::string>& args, Input& in, Output& out, Output& err,
           unsigned threads) {
  Writer writer(out);
  Reporter reporter(kProgram, writer, err);
  const std::string command = args.empty() ? std::string() : args[0];
  const auto* spec = std::find_if(epc::kCommands.begin(), epc::kCommands.end(),
                                  [&](const auto& c) { return c.name == command; });
  const bool known = spec != epc::kCommands.end();
  const std::string usageName = std::string(kProgram) + (known ? " " + command : "");
  return guard(kProgram, usageName, writer, reporter, err, [&] {
    if (known) {
      const auto mask = unsigned(1u << (spec - epc::kCommands.begin()));
      if (mask == epc::kGcp) return gcpCommand(args, writer, reporter);
      if (mask == epc::kTid) return tidCommand(args, in, writer, reporter, kVersion);
      return codecCommand(mask, args, in, writer, reporter, threads);
    }
    if (command == "--help" || command == "-h" || command == "help") {
      writer.append(epc::help(""));
    } else if (command == "--version") {
      writer.append(kVersion);
    } else if (command.empty()) {
      usage("no command given");
    } else {
      usage((command[0] == '-' ? "unknown option " : "unknown command ") + quoteInput(command));
    }
    return int{kOk};
  });
}

}  // namespace orvanel::cli
