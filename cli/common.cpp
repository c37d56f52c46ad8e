#include "common.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quote.h"

namespace orvanel::cli {
namespace {

struct FormatName {
  std::string_view name;
  Format format;
};
constexpr FormatName kFormats[] = {
    {"tsv", Format::Tsv}, {"csv", Format::Csv}, {"json", Format::Json}};

// CLI11 reads "--count=" as "--count" and takes the next argument as its
// value, and "--pc=false" as a flag switched off; an explicitly empty value,
// and any value of a flag, are refused here instead, before parsing.
void refuseAttachedValues(const CLI::App& app, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string::npos) continue;
    const std::string name = arg.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr) continue;
    if (option->get_expected_max() == 0) throw Failure{kUsage, name + " takes no value"};
    if (equals + 1 == arg.size()) throw Failure{kUsage, name + " needs a value"};
  }
}

// What CLI11 lets through after parsing: an option given an empty value, and
// an option of one value, or a flag, given twice.
void checkOptionValues(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (!option->nonpositional()) continue;
    if (option->get_expected_max() <= 1 && option->count() > 1) {
      throw Failure{kUsage, option->get_name() + " given twice"};
    }
    if (option->get_expected_max() == 0) continue;
    for (const std::string& value : option->results()) {
      if (value.empty()) throw Failure{kUsage, option->get_name() + " needs a value"};
    }
  }
}

}  // namespace

Format parseFormat(std::string_view name) {
  for (const auto& f : kFormats) {
    if (f.name == name) return f.format;
  }
  throw Failure{kUsage, "unknown format " + quoteInput(name) + ": choose tsv, csv or json"};
}

[[noreturn]] void refuse(std::string message) { throw Failure{kFailure, std::move(message)}; }

// Control characters, bidirectional marks and malformed UTF-8 as \xNN, so
// that a message never sends raw bytes of a bad input to a terminal.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    char digits[2];
    writeHexByte(byte, digits);
    out += "\\x";
    out.append(digits, 2);
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A well-formed multi-byte sequence passes unless it is a C1 control.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    // Its code point, which must be the shortest form of one and no surrogate (RFC 3629).
    bool wellFormed = length > 0 && byte < 0xF5 && i + length <= text.size();
    char32_t c = wellFormed ? char32_t(byte & (0x7F >> length)) : 0;
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    wellFormed =
        wellFormed && c >= kShortest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    // C1 controls, and the marks that reorder or break the text a terminal shows around them:
    // Unicode's bidirectional controls (UAX #9) and line and paragraph separators.
    const bool control = (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
                         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (!wellFormed || control || c == 0xFFFD) {
      escape(byte);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

void Reporter::report(std::string_view message) {
  reportWritten(std::string(program_) + ": " + escaped(message) + "\n");
}

void Reporter::reportWritten(std::string_view line) {
  out_.flush();
  ++reports_;
  // A standard error that cannot be written loses the message, not the
  // work: the exit status still tells.
  try {
    err_.write(line);
  } catch (const IoError&) {
  } catch (const BrokenPipe&) {
  }
}

void RecordPrinter::print(std::span<const std::string_view> values,
                          std::span<const std::string_view> columns) {
  if (!headerDone_) printHeader();
  printLine(values, columns.empty() ? columns_ : columns);
}

void RecordPrinter::printPlain(std::span<const std::string_view> values) {
  if (!headerDone_) printHeader();
  printLine(values, columns_, true);
}

void RecordPrinter::printHeader() {
  if (!headerDone_ && format_ == Format::Csv) printLine(columns_, columns_);
  headerDone_ = true;
}

namespace {

// The characters a value cannot hold as they are, per format: CSV quotes
// around a comma, quote or line end, doubling the quotes; JSON a backslash
// before a quote or backslash and \u00XX for a control character; TSV \t,
// \n, \r and \\ for its separators; Text only the first three, and a value
// that holds one is written as TSV writes it.
constexpr bool special(Format format, unsigned char c) {
  switch (format) {
    case Format::Json: return c == '"' || c == '\\' || c < 0x20;
    case Format::Csv: return c == ',' || c == '"' || c == '\n' || c == '\r';
    case Format::Tsv: return c == '\t' || c == '\n' || c == '\r' || c == '\\';
    case Format::Text: return c == '\t' || c == '\n' || c == '\r';
  }
  return false;
}
using SpecialTable = std::array<bool, 256>;
constexpr SpecialTable specialTable(Format format) {
  SpecialTable table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = special(format, static_cast<unsigned char>(c));
  return table;
}
constexpr std::array<SpecialTable, 4> kSpecial = {
    specialTable(Format::Tsv), specialTable(Format::Csv), specialTable(Format::Json),
    specialTable(Format::Text)};

// The printable characters each format escapes (in Format's order); the others are controls.
constexpr std::array<std::array<char, 2>, 4> kPrintableSpecial = {
    {{'\\', '\\'}, {',', '"'}, {'"', '\\'}, {'\t', '\t'}}};

// Sixteen bytes as one vector of the compiler's (GCC and Clang, any target).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Whether any of sixteen bytes may need escaping: a control character or
// either printable special. Only then is the table asked, byte by byte.
struct Specials {
  const SpecialTable& table;
  Bytes16 high3, a, b;  // a control character has none of the bits 0xE0

  explicit Specials(Format format)
      : table(kSpecial[static_cast<std::size_t>(format)]),
        high3(Bytes16{} + 0xE0),
        a(Bytes16{} + static_cast<unsigned char>(kPrintableSpecial[std::size_t(format)][0])),
        b(Bytes16{} + static_cast<unsigned char>(kPrintableSpecial[std::size_t(format)][1])) {}

  bool special(char c) const { return table[static_cast<unsigned char>(c)]; }
  [[gnu::always_inline]] bool plain(const char* from) const {
    Bytes16 v;
    std::memcpy(&v, from, 16);
    const auto maybe = ((v & high3) == Bytes16{}) | (v == a) | (v == b);
#if defined(__SSE2__)
    const bool none = _mm_movemask_epi8(reinterpret_cast<__m128i>(maybe)) == 0;
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &maybe, 16);
    const bool none = (halves[0] | halves[1]) == 0;
#endif
    return none || std::none_of(from, from + 16, [&](char c) { return special(c); });
  }
};

bool plain(std::string_view value, const Specials& specials) {
  if (value.size() < 16) {
    return std::none_of(value.begin(), value.end(), [&](char c) { return specials.special(c); });
  }
  for (std::size_t i = 0;; i += 16) {
    const std::size_t at =
        std::min(i, value.size() - 16);  // the last block overlaps the one before
    if (!specials.plain(value.data() + at)) return false;
    if (at + 16 == value.size()) return true;
  }
}

// A value that needs no escaping copied to `out` as it is looked at, sixteen
// bytes at a time; nullptr, with some of it written, when it needs escaping.
char* copyPlain(std::string_view value, const Specials& specials, char* out) {
  if (value.size() < 16) {
    for (char c : value) {
      if (specials.special(c)) return nullptr;
      *out++ = c;
    }
    return out;
  }
  const char* from = value.data();
  const std::size_t last = value.size() - 16;  // the last block overlaps the one before
  for (std::size_t at = 0; at < last; at += 16) {
    if (!specials.plain(from + at)) return nullptr;
    std::memcpy(out + at, from + at, 16);
  }
  if (!specials.plain(from + last)) return nullptr;
  std::memcpy(out + last, from + last, 16);
  return out + value.size();
}

// At most what the value takes once escaped: each character 6 bytes (JSON's
// \u00XX) and two quotes.
constexpr std::size_t kWorstPerCharacter = 6;

char* writeEscaped(std::string_view value, Format format, char* at) {
  if (format == Format::Csv) *at++ = '"';
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (format == Format::Csv) {
      if (c == '"') *at++ = '"';
      *at++ = c;
    } else if (format == Format::Json && byte < 0x20) {
      at = std::copy_n("\\u00", 4, at);
      at = writeHexByte(byte, at);
    } else if (format != Format::Json && (c == '\t' || c == '\n' || c == '\r')) {
      *at++ = '\\';
      *at++ = c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
    } else {
      // JSON's quote and backslash; TSV's backslash (Text's too, in a value it escapes).
      if (c == '\\' || (c == '"' && format == Format::Json)) *at++ = '\\';
      *at++ = c;
    }
  }
  if (format == Format::Csv) *at++ = '"';
  return at;
}

}  // namespace

void RecordPrinter::printLine(std::span<const std::string_view> values,
                              std::span<const std::string_view> columns, bool knownPlain) {
  // Quotes, colon and comma of a JSON member, and the record's braces and line end.
  constexpr std::size_t kPerColumn = 6, kPerRecord = 4;
  const Specials specials(format_);
  // The record around its values; nullptr when writing a value gives up.
  auto frame = [&](char* at, auto writeValue) -> char* {
    if (format_ == Format::Json) {
      *at++ = '{';
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) *at++ = ',';
        *at++ = '"';
        at = std::copy(columns[i].begin(), columns[i].end(), at);
        at = std::copy_n("\":\"", 3, at);
        if (!(at = writeValue(i, at))) return nullptr;
        *at++ = '"';
      }
      *at++ = '}';
    } else {
      const char separator = format_ == Format::Csv ? ',' : '\t';
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) *at++ = separator;
        if (!(at = writeValue(i, at))) return nullptr;
      }
      if (format_ == Format::Csv) *at++ = '\r';
    }
    *at++ = '\n';
    return at;
  };
  // First as though every value were plain, as nearly all are: each is copied
  // as it is looked at. A record that turns out otherwise is not kept.
  std::size_t size = kPerRecord;
  for (std::size_t i = 0; i < values.size(); ++i) {
    size += values[i].size() + columns[i].size() + kPerColumn;
  }
  if (knownPlain && size <= Writer::kBlock) {
    return out_.advance(frame(out_.room(size), [&](std::size_t i, char* at) {
      return std::copy(values[i].begin(), values[i].end(), at);
    }));
  }
  if (size <= Writer::kBlock) {
    char* const end = frame(out_.room(size), [&](std::size_t i, char* at) {
      return copyPlain(values[i], specials, at);
    });
    if (end) return out_.advance(end);
  }
  // Then with room for the worst, each value looked at before it is written.
  std::array<bool, 32> plainValue{};  // past the first 32, found again as written
  auto isPlain = [&](std::size_t i) {
    return i < plainValue.size() ? plainValue[i] : plain(values[i], specials);
  };
  size = kPerRecord;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i < plainValue.size()) plainValue[i] = plain(values[i], specials);
    size += (isPlain(i) ? values[i].size() : values[i].size() * kWorstPerCharacter + 2) +
            columns[i].size() + kPerColumn;
  }
  // A record too long for the writer's block (a long input in JSON) is
  // written in a buffer of its own.
  std::string large(size > Writer::kBlock ? size : 0, '\0');
  char* const start = large.empty() ? out_.room(size) : large.data();
  char* const end = frame(start, [&](std::size_t i, char* at) {
    return isPlain(i) ? std::copy(values[i].begin(), values[i].end(), at)
                      : writeEscaped(values[i], format_, at);
  });
  if (large.empty()) {
    out_.advance(end);
  } else {
    out_.append({start, static_cast<std::size_t>(end - start)});
  }
}

void forEachInput(
    const std::vector<std::string>& arguments, Input& in, Writer& out, Reporter& reporter,
    const std::function<void(std::string_view, std::size_t, std::optional<std::size_t>)>& handle) {
  if (!arguments.empty()) {
    for (const auto& text : arguments) handle(text, 0, std::nullopt);
    return;
  }
  LineReader lines(in);
  Line line;
  try {
    for (;;) {
      // What the lines so far made goes out before a read that would wait for more.
      if (!lines.atHand() && in.waiting()) out.flush();
      if (!lines.next(line)) break;
      if (line.text.empty()) continue;
      handle(line.text, line.number, line.cut ? std::optional(line.characters) : std::nullopt);
    }
  } catch (const IoError& e) {
    reporter.report(e.what());
  }
}

bool parseArguments(CLI::App& app, std::string_view help, std::string_view version,
                    const std::vector<std::string>& args, Writer& out) {
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(version));
  app.allow_extras();
  // checkOptionValues names an option of one value that is given twice.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_max() == 1)
      option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  refuseAttachedValues(app, args);
  std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);  // CLI11 takes them reversed
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out.append(help);
    return false;
  } catch (const CLI::CallForVersion&) {
    out.append(version);
    return false;
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string_view what = e.what();
    throw Failure{kUsage, std::string(what.substr(0, what.find(':'))) + " needs a value"};
  } catch (const CLI::ParseError& e) {
    throw Failure{kUsage, e.what()};
  }
  // With extras allowed, CLI11 keeps the "--" that ended the options among them.
  std::vector<std::string> extras = app.remaining();
  std::erase(extras, "--");
  if (!extras.empty()) {
    throw Failure{kUsage, (extras.size() > 1 ? "unexpected arguments " : "unexpected argument ") +
                              quoteInput(extras[0]) + (extras.size() > 1 ? " ..." : "")};
  }
  checkOptionValues(app);
  return true;
}

int guard(std::string_view program, const std::string& usageName, Writer& writer,
          Reporter& reporter, Output& err, const std::function<int()>& command) {
  try {
    const int code = command();
    writer.flush();
    return code;
  } catch (const BrokenPipe&) {
    return kFailure;
  } catch (const Failure& failure) {
    try {
      writer.flush();
      if (failure.code == kUsage) {
        err.write(usageName + ": " + escaped(failure.message) + " (see '" + usageName +
                  " --help')\n");
      } else {
        reporter.report(failure.message);
      }
    } catch (const BrokenPipe&) {
    } catch (const IoError&) {
    }
    return failure.code;
  } catch (const std::exception& e) {
    // Codec refusals and conversion errors, and failed writes.
    try {
      writer.flush();
    } catch (...) {
    }
    try {
      err.write(std::string(program) + ": " + escaped(e.what()) + "\n");
    } catch (...) {
    }
    return kFailure;
  }
}

}  // namespace orvanel::cli
