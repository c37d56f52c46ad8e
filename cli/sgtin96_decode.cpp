#include <CLI/CLI.hpp>

#include <cctype>
#include <optional>
#include <span>
#include <string_view>

#include <orvanel/window/errors.h>
#include <orvanel/window/sgtin96.h>
#include <orvanel/sgtin96.hpp>
#include "quote.h"
#include "refusal_text.h"
#include "sgtin96.h"
#include "sgtin96_record.h"
#include "sgtin96_table.h"

using namespace orvanel::window;

namespace orvanel::cli::sgtin96 {
namespace {

std::string countedCharacters(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

std::string lengthProblem(std::string_view epc, std::size_t characters) {
  return "EPC " + quoteInput(epc, characters) + " has " + countedCharacters(characters) +
         "; an SGTIN-96 EPC has 24 hex digits";
}

// Why 24 characters are not 24 hex digits: the first one that is not.
std::string hexProblem(std::string_view epc) {
  std::size_t position = 0;
  for (std::size_t i = 0; i < epc.size(); ++position) {
    std::size_t length = 1;
    while (i + length < epc.size() &&
           (static_cast<unsigned char>(epc[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    if (length > 1 || !std::isxdigit(static_cast<unsigned char>(epc[i]))) {
      return "EPC " + quoteInput(epc) + " has '" + std::string(epc.substr(i, length)) +
             "' at character " + std::to_string(position + 1) + ", which is not a hex digit";
    }
    i += length;
  }
  return "EPC " + quoteInput(epc) + " is not 24 hex digits";
}

struct DecodeOptions {
  Format format = Format::Tsv;
  bool raw = false;
};

// Decodes EPC texts one by one, printing a record or reporting why not.
class Decoder {
 public:
  Decoder(const DecodeOptions& options, Writer& out, Reporter& reporter)
      : options_(options),
        printer_(out, options.format,
                 options.raw ? std::span<const std::string_view>(kColumnsOf<kRawRecord>)
                             : kColumnsOf<kTdsRecord>),
        reporter_(reporter) {}

  // A report names the line when `lineNumber` is not 0; `characters` is the
  // length of the whole text when `epc` holds only its start.
  void decode(std::string_view epc, std::size_t lineNumber = 0,
              std::optional<std::size_t> characters = std::nullopt) {
    orvanel::sgtin96::Fields fields{};
    if (!characters && orvanel::sgtin96::readHex(epc, fields)) {
      if (options_.raw) {
        if (fields.partition > orvanel::sgtin96::kLastPartition) {
          return report(lineNumber, epc, partitionOutOfRange(fields.partition).what());
        }
        record_.fillRaw(epc, fields);
      } else {
        if (const auto refusal = orvanel::sgtin96::check(fields)) {
          return report(lineNumber, epc, describeSgtin96(*refusal));
        }
        record_.fillTds(epc, fields);
      }
      // 24 hex digits, and what the record wrote of digits, letters and URI punctuation.
      printer_.printPlain(record_.values());
      return;
    }
    const std::size_t length = characters ? *characters : characterCount(epc);
    reporter_.report(place(lineNumber) + (length == orvanel::sgtin96::kEpcHexDigits
                                              ? hexProblem(epc)
                                              : lengthProblem(epc, length)));
  }

  void finish() { printer_.printHeader(); }

 private:
  static std::string place(std::size_t lineNumber) {
    return lineNumber == 0 ? std::string() : "line " + std::to_string(lineNumber) + ": ";
  }

  void report(std::size_t lineNumber, std::string_view epc, std::string_view reason) {
    reporter_.report(place(lineNumber) + "EPC " + quoteInput(epc) + ": " + std::string(reason));
  }

  const DecodeOptions& options_;
  RecordPrinter printer_;
  Reporter& reporter_;
  Record record_;
};

}  // namespace

int decode(const std::vector<std::string>& args, Input& in, Writer& out, Reporter& reporter) {
  DecodeOptions options;
  std::string format = "tsv";
  std::vector<std::string> epcs;
  CLI::App app("", "decode");
  app.add_option(name("format"), format);
  app.add_flag(name("raw"), options.raw);
  app.add_option("EPC", epcs);
  if (!parseArguments(app, help("decode"), kVersion, args, out)) return kOk;
  options.format = parseFormat(format);

  Decoder decoder(options, out, reporter);
  forEachInput(
      epcs, in, out, reporter,
      [&](std::string_view text, std::size_t number, std::optional<std::size_t> characters) {
        decoder.decode(text, number, characters);
      });
  decoder.finish();
  return reporter.exitCode();
}

}  // namespace orvanel::cli::sgtin96
