// What the command lines share: their output formats and the printer of
// records in them, the reporter of refused input on standard error, the
// parsing of a command's options with CLI11 and its usage errors, and the
// guard that turns whatever a command throws into a message and an exit code.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <orvanel/hex.hpp>

#include "io.h"

namespace CLI {
class App;
}

namespace orvanel::cli {

// A byte as two upper-case hex digits from `at` on, for the escapes of messages, records and the
// fields column; returns the end.
inline char* writeHexByte(unsigned char byte, char* at) noexcept {
  *at++ = kHexDigits[byte >> 4];
  *at++ = kHexDigits[byte & 0xF];
  return at;
}

// A number in decimal from `at` on, at most 20 characters; returns the end.
inline char* writeDecimal(std::uint64_t value, char* at) noexcept {
  return std::to_chars(at, at + 20, value).ptr;
}

// 1: some input was refused, or a read or write failed.
enum ExitCode { kOk = 0, kFailure = 1, kUsage = 2 };

// Text: one value a line as it is, but for one holding a tab or line end,
// which is written as TSV writes it (\t \n \r, and \\ for a backslash).
enum class Format { Tsv, Csv, Json, Text };
Format parseFormat(std::string_view name);  // tsv, csv or json; else a usage error

// Ends the command: a usage error (exit 2) or a refused input (exit 1).
struct Failure {
  int code;
  std::string message;
};
[[noreturn]] void refuse(std::string message);

// Control characters, Unicode's bidirectional marks and line separators, and
// malformed UTF-8 as \xNN, so that a message never sends raw bytes of a bad
// input to a terminal, nor text that shows other than it reads.
std::string escaped(std::string_view text);

// Writes "PROGRAM: MESSAGE" on standard error, after what standard output
// holds so far, so that the two read in order on one terminal.
class Reporter {
 public:
  Reporter(std::string_view program, Writer& out, Output& err)
      : program_(program), out_(out), err_(err) {}
  void report(std::string_view message);
  // A report another Reporter of the same program wrote whole, passed on.
  void reportWritten(std::string_view line);
  std::string_view program() const { return program_; }
  int exitCode() const { return reports_ == 0 ? kOk : kFailure; }

 private:
  std::string_view program_;
  Writer& out_;
  Output& err_;
  std::size_t reports_ = 0;
};

// Prints records of named columns in the chosen format: TSV with no header
// (\t \n \r and \\ escaped); CSV with a header line and CR LF (RFC 4180), a value quoted when it
// holds a comma, quote or line end; JSON Lines with every value a string.
class RecordPrinter {
 public:
  RecordPrinter(Writer& out, Format format, std::span<const std::string_view> columns)
      : out_(out), format_(format), columns_(columns) {}

  // `columns` replaces the printer's own for this record (JSON only: its
  // members vary by scheme).
  void print(std::span<const std::string_view> values,
             std::span<const std::string_view> columns = {});
  // The same for values the caller wrote itself of digits, letters and URI punctuation (no
  // separator, quote, backslash or control of any format): copied without being looked at.
  void printPlain(std::span<const std::string_view> values);
  // A CSV file has its header line even when it has no records.
  void printHeader();
  // Another printer of the same columns writes the header.
  void omitHeader() { headerDone_ = true; }

 private:
  void printLine(std::span<const std::string_view> values,
                 std::span<const std::string_view> columns, bool knownPlain = false);

  Writer& out_;
  Format format_;
  std::span<const std::string_view> columns_;
  bool headerDone_ = false;
};

// Hands each argument to `handle`, or without arguments each non-blank line
// of `in` with its number and, for a line cut short, its whole length in
// characters; a failed read is reported and ends the input. Before a read
// that would wait (a slow pipe), `out` is flushed, so that each line is
// answered as it comes.
void forEachInput(
    const std::vector<std::string>& arguments, Input& in, Writer& out, Reporter& reporter,
    const std::function<void(std::string_view, std::size_t, std::optional<std::size_t>)>& handle);

// Parses one command's arguments (args[0] is the command) into `app`'s
// options: an empty value, an option of one value given twice and an extra
// argument are usage errors. Returns false when help or the version was
// printed instead.
bool parseArguments(CLI::App& app, std::string_view help, std::string_view version,
                    const std::vector<std::string>& args, Writer& out);

// Runs `command`, then flushes; a Failure, a codec exception or a failed
// write becomes its message on standard error and the exit code. Usage
// errors are named after `usageName` and point to its help.
int guard(std::string_view program, const std::string& usageName, Writer& writer,
          Reporter& reporter, Output& err, const std::function<int()>& command);

}  // namespace orvanel::cli
