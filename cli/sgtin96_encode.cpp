#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include <orvanel/window/convert.h>
#include <orvanel/window/encoder.h>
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

using orvanel::sgtin96::Fields;

// The option texts as given, then their values, all checked before
// anything is encoded.
struct EncodeOptions {
  std::string gtin, companyDigits, partition, filter, count = "1";
  std::vector<std::string> uris;
  bool long_ = false, withUrn = false;
  Format format = Format::Tsv;
  std::vector<std::string> operands;

  // The window's filter, 001, and partition unless the options say otherwise.
  unsigned filterValue = 1;
  unsigned partitionValue = kDefaultPartition;
  unsigned companyDigitsValue = 0;
  std::uint64_t countValue = 1;
};

constexpr std::size_t kUpcDigits = 12;

// An option value that the codec refuses is a usage error.
template <class Parse>
auto optionValue(Parse parse, std::string_view text) {
  auto value = parse(text);
  if (!value) throw Failure{kUsage, describeSgtin96(value.refusal())};
  return *value;
}

// A GS1 input the codec refuses ends the command (exit 1).
template <class T>
T accepted(Result<T> value) {
  if (!value) refuse(describeSgtin96(value.refusal()));
  return std::move(*value);
}

// The UPC-A form's partition: one digit, 0 to 6.
unsigned parsePartition(std::string_view text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '6') {
    throw Failure{kUsage, "partition " + quoteInput(text) + " is not a number from 0 to 6"};
  }
  return static_cast<unsigned>(text[0] - '0');
}

// The UPC-A form takes only what its help promises: exactly so many digits.
void requireDigits(std::string_view what, std::string_view text, std::size_t digits) {
  const bool valid = text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
                       return c >= '0' && c <= '9';
                     });
  if (!valid) {
    refuse(std::string(what) + " " + quoteInput(text) + " is not " + std::to_string(digits) +
           " digits");
  }
}

// A count of EPCs: decimal, 1 or more; past the last serial the batch
// refusal takes over, so only its number of digits is bounded here.
std::uint64_t parseCount(std::string_view text) {
  constexpr std::size_t kMostDigits = 12;
  const bool valid =
      !text.empty() && text.size() <= kMostDigits && text[0] != '0' &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!valid) {
    throw Failure{kUsage,
                  "count " + quoteInput(text) + " is not a whole number from 1 to 274877906944"};
  }
  return std::stoull(std::string(text));
}

class Encoder {
 public:
  Encoder(const EncodeOptions& options, Writer& out)
      : options_(options),
        printer_(out, options.format,
                 options.long_
                     ? std::span<const std::string_view>(kColumnsOf<kTdsRecord>)
                     : std::span(kColumnsOf<kShortRecord>.data(), options.withUrn ? 2 : 1)) {}

  void print(const Fields& fields) {
    char hex[orvanel::sgtin96::kEpcHexDigits];
    orvanel::sgtin96::writeHex(fields, hex);
    print({hex, sizeof hex}, fields);
  }

  void print(std::string_view epc, const Fields& fields) {
    if (options_.long_) {
      record_.fillTds(epc, fields);
    } else {
      record_.fillShort(epc, fields, options_.withUrn);
    }
    printer_.print(record_.values());
  }

  // Consecutive serials from fields.serial on, refused whole past the last:
  // then nothing is printed and the reason comes back.
  std::optional<std::string> printBatch(Fields fields, std::uint64_t count) {
    if (fields.serial + count - 1 > orvanel::sgtin96::kLastSerial) {
      return "a batch of " + std::to_string(count) + " from serial " +
             std::to_string(fields.serial) + " would pass " +
             std::to_string(orvanel::sgtin96::kLastSerial) + ", the last SGTIN-96 serial";
    }
    for (std::uint64_t i = 0; i < count; ++i, ++fields.serial) print(fields);
    return std::nullopt;
  }

  // The window's UPC-A form: its first EPC through the window's encoder, with
  // the window's batch checks; the EPC must still be one that TDS allows. The
  // later EPCs of the batch differ from the first only in the serial.
  void printUpcBatch(std::uint64_t count) {
    requireDigits("UPC-A", options_.operands[0], kUpcDigits);
    requireDigits("serial", options_.operands[1], kSerialMaxLength);
    EncoderState state;
    state.inputs = {fromUtf8(options_.operands[0]),
                    fromUtf8(options_.operands[1]),
                    IntToText(static_cast<std::int32_t>(options_.partitionValue)),
                    std::u16string(kDefaultHeaderHex),
                    IntToBitStr(static_cast<std::int32_t>(options_.filterValue),
                                static_cast<int>(kDefaultFilterBits.size())),
                    u""};
    if (count > static_cast<std::uint64_t>(kLastSerial)) {
      throw batchPastLastSerial(TextToInt(state.inputs.serial), static_cast<std::int64_t>(count));
    }
    state.inputs.quantity = IntToText(static_cast<std::int64_t>(count));
    CheckBatch(state);
    Fields fields{};
    const bool made = GenerateOne(state, [&](const std::u16string& epc, const std::u16string&) {
      const std::string narrow = toUtf8(epc);
      if (!orvanel::sgtin96::readHex(narrow, fields)) refuse("the codec made no EPC");
      if (const auto refusal = orvanel::sgtin96::check(fields)) {
        refuse("UPC-A " + quoteInput(options_.operands[0]) + ": " + describeSgtin96(*refusal));
      }
      print(narrow, fields);
    });
    if (!made)
      refuse("UPC-A " + quoteInput(options_.operands[0]) + " and serial " +
             quoteInput(options_.operands[1]) + " make no EPC");
    ++fields.serial;
    if (auto problem = printBatch(fields, count - 1)) refuse(*problem);
  }

 private:
  const EncodeOptions& options_;
  RecordPrinter printer_;
  Record record_;
};

}  // namespace

int encode(const std::vector<std::string>& args, Writer& out, Reporter& reporter) {
  EncodeOptions options;
  std::string format = "tsv";
  CLI::App app("", "encode");
  auto* gtin = app.add_option(name("gtin"), options.gtin);
  auto* companyDigits = app.add_option(name("company-prefix-length"), options.companyDigits);
  auto* uri = app.add_option(name("uri"), options.uris);
  auto* partition = app.add_option(name("partition"), options.partition);
  auto* filter = app.add_option(name("filter"), options.filter);
  app.add_option(name("count"), options.count);
  app.add_flag(name("long"), options.long_);
  app.add_flag(name("with-urn"), options.withUrn);
  app.add_option(name("format"), format);
  app.add_option("ARGUMENTS", options.operands);
  gtin->needs(companyDigits)->excludes(uri)->excludes(partition);
  companyDigits->needs(gtin);
  uri->excludes(partition);
  if (!parseArguments(app, help("encode"), kVersion, args, out)) return kOk;

  // Every usage error is found before anything is printed.
  options.format = parseFormat(format);
  const std::size_t operands = options.operands.size();
  const std::size_t expected = uri->count() ? 0 : gtin->count() ? 1 : 2;
  if (operands != expected) {
    throw Failure{kUsage, uri->count() ? "encode --uri takes no further arguments"
                          : gtin->count()
                              ? "encode --gtin takes one SERIAL"
                              : "encode takes a UPC-A and a SERIAL, or --gtin or --uri"};
  }
  options.countValue = parseCount(options.count);
  if (filter->count())
    options.filterValue = optionValue(orvanel::sgtin96::parseFilter, options.filter);
  if (partition->count()) options.partitionValue = parsePartition(options.partition);
  if (companyDigits->count()) {
    options.companyDigitsValue =
        optionValue(orvanel::sgtin96::parseCompanyDigits, options.companyDigits);
  }
  constexpr std::string_view kTagUriPrefix = "urn:epc:tag:";
  if (filter->count() && std::any_of(options.uris.begin(), options.uris.end(),
                                     [&](const auto& u) { return u.starts_with(kTagUriPrefix); })) {
    throw Failure{kUsage, "a tag URI carries its own filter: leave out --filter"};
  }

  Encoder encoder(options, out);
  if (expected == 2) {
    encoder.printUpcBatch(options.countValue);
    return kOk;
  }
  if (gtin->count()) {
    const std::uint64_t serial = accepted(orvanel::sgtin96::parseSerial(options.operands[0]));
    if (auto problem = encoder.printBatch(
            accepted(orvanel::sgtin96::fromGtin(options.gtin, options.companyDigitsValue,
                                                options.filterValue, serial)),
            options.countValue)) {
      refuse(*problem);
    }
    return kOk;
  }
  // Several URIs are encoded one after the other, a refused one reported
  // by name while the others go on.
  for (const auto& text : options.uris) {
    auto fields = orvanel::sgtin96::fromUri(text, options.filterValue);
    if (!fields) {
      const std::string reason = describeSgtin96(fields.refusal());
      reporter.report(fields.refusal().detail == text ? reason
                                                      : "URI " + quoteInput(text) + ": " + reason);
    } else if (auto problem = encoder.printBatch(*fields, options.countValue)) {
      reporter.report("URI " + quoteInput(text) + ": " + *problem);
    }
  }
  return reporter.exitCode();
}

}  // namespace orvanel::cli::sgtin96
