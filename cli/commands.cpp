#include "cli/commands.h"

#include "cli/common.h"
#include "cli/refusal_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "codec/epc96.h"
#include "codec/tds/sgtin96.h"
#include "codec/text.h"
#include "codec/window/convert.h"
#include "codec/window/encoder.h"
#include "codec/window/errors.h"
#include "codec/window/sgtin96.h"
#include "orvanel/version.h"

namespace orvanel::cli {
namespace {

constexpr std::string_view kProgram = "sgtin96";
constexpr std::string_view kVersion = "sgtin96 (Orvanel) " ORVANEL_VERSION "\n";

constexpr std::string_view kMainHelp = R"(Usage: sgtin96 COMMAND [OPTIONS] [ARGUMENTS]
Makes and reads GS1 SGTIN-96 EPCs, the 96-bit identities written into the
RFID tags of trade items. It follows the GS1 Tag Data Standard (TDS) and the
usual Unix conventions: options go before or after the arguments, '--' ends
them, results go to standard output and problems to standard error.

Commands:
  encode   EPCs from a GTIN, a pure identity or tag URI, or a UPC-A
  decode   EPCs checked and shown as fields, URIs and GTIN-14

Options:
  -h, --help     show this help; 'sgtin96 COMMAND --help' shows a command's
      --version  show the version

Exit status: 0 when all went well; 1 when some data was refused (an EPC, URI,
GTIN, UPC-A or serial) or a read or write failed; 2 when the command line
itself was wrong (an unknown command or option, an option given twice, a
missing or empty value, an option value out of its range, a missing or
extra argument), and then nothing is printed.
)";

constexpr std::string_view kEncodeHelp =
    R"(Usage: sgtin96 encode [OPTIONS] --gtin GTIN --company-prefix-length L SERIAL
       sgtin96 encode [OPTIONS] --uri URI...
       sgtin96 encode [OPTIONS] UPC-A SERIAL
Prints the SGTIN-96 EPC of a trade item and serial number as 24 upper-case
hex digits; with --count, one line each for consecutive serial numbers.

  GTIN    a GTIN-14, or a GTIN-8, -12 or -13 that is padded with zeros to 14
          digits; the check digit must be right. The company prefix length
          L (6 to 12) chooses the partition: 12 - L.
  URI     a pure identity URI such as urn:epc:id:sgtin:0614141.812345.6789,
          or a tag URI such as urn:epc:tag:sgtin-96:3.0614141.812345.6789,
          which carries its own filter.
  SERIAL  0 to 274877906943, written in decimal without leading zeros.
  UPC-A   12 digits 0 to 9, taken as the Orvanel window takes them: the
          company number is digits 1 to 6, the item number digits 7 to 11,
          the check digit is not used, partition 5 unless --partition says
          otherwise. Here SERIAL is nine digits 0 to 9, and a batch stays
          within 100000000 to 999999999.

Options:
  -g, --gtin GTIN                encode from a GTIN
  -c, --company-prefix-length L  how many digits of the GTIN (after the
                                 indicator) are the GS1 company prefix
  -u, --uri URI...               encode from pure identity or tag URIs, one
                                 EPC (or batch) each; a refused one is
                                 reported and the others are still encoded
  -p, --partition P              the partition of the UPC-A form, 0 to 6
      --filter F                 filter value 0 to 7 (default 1, point-of-sale
                                 trade item)
  -n, --count N                  N EPCs for serials SERIAL to SERIAL + N - 1;
                                 a batch that would pass the last serial is
                                 refused whole
  -l, --long                     print the columns of 'sgtin96 decode' rather
                                 than the EPC alone
      --with-urn                 add a column urn_body: company.item.serial
                                 without padding, as the window shows it
  -f, --format FORMAT            tsv (default), csv or json, as for decode
  -h, --help                     show this help
      --version                  show the version

Whatever encode prints, decode accepts: a UPC-A whose item number does not
fit the partition's digits, for instance, is refused, naming the rule.

Examples:
  sgtin96 encode --gtin 80614141123458 -c 7 6789
  sgtin96 encode --uri urn:epc:id:sgtin:0614141.812345.6789 --long
  sgtin96 encode --count 3 019570997696 288000001
)";

constexpr std::string_view kDecodeHelp = R"(Usage: sgtin96 decode [OPTIONS] [EPC...]
Checks each EPC (24 hex digits, either case) against the GS1 Tag Data
Standard and prints one line for it. Without EPC arguments it reads one EPC
per line from standard input. Blank lines are skipped; CR LF line ends and a
UTF-8 byte-order mark at the start are accepted. A bad EPC is reported on
standard error, with its line number, and decoding goes on to the end; the
exit status is then 1.

An EPC is refused unless TDS allows it as an SGTIN-96: header 30 (another
header is named with its scheme, such as 31 SSCC-96), partition 0 to 6, a
company prefix below 10^L and an item reference below 10^K, where L = 12 -
partition and K = partition + 1 are their digit counts.

Columns, in this order:
  epc                the EPC as given
  header             30
  filter             0 to 7
  partition          0 to 6
  company_prefix     L digits
  item_reference     K digits; the first is the GTIN's indicator digit
  serial             decimal
  pure_identity_uri  urn:epc:id:sgtin:COMPANY.ITEM.SERIAL
  tag_uri            urn:epc:tag:sgtin-96:FILTER.COMPANY.ITEM.SERIAL
  gtin14             indicator, company prefix, item reference, check digit
  urn_body           company.item.serial without padding, as the window shows

Options:
  -f, --format FORMAT  tsv: tab-separated (the default); csv: comma-separated
                       with a header line and CR LF line ends (RFC 4180);
                       json: one JSON object per line (JSON Lines), every
                       value a string
      --raw            split any 96 bits the way the Orvanel window does,
                       without the TDS checks; only partition 7 is refused.
                       Columns: epc, header (hex), filter (three bits),
                       partition, company_prefix, item_reference, serial
                       (numbers without padding) and urn_body
  -h, --help           show this help
      --version        show the version

Examples:
  sgtin96 decode 3074257BF7194E4000001A85
  sgtin96 decode --format csv < epcs.txt > epcs.csv
)";

constexpr std::string_view kEpcColumn = "epc";
constexpr std::string_view kUrnBodyColumn = "urn_body";
constexpr std::array<std::string_view, 11> kTdsColumns = {
    kEpcColumn,       "header",         "filter",      "partition",
    "company_prefix", "item_reference", "serial",      "pure_identity_uri",
    "tag_uri",        "gtin14",         kUrnBodyColumn};
constexpr std::array<std::string_view, 8> kRawColumns = {
    kEpcColumn,       "header",         "filter", "partition",
    "company_prefix", "item_reference", "serial", kUrnBodyColumn};
constexpr std::array<std::string_view, 2> kShortColumns = {kEpcColumn, kUrnBodyColumn};

char* writeHeaderHex(unsigned header, char* at) {
  *at++ = epc96::hexDigit<char>(header >> 4);
  *at++ = epc96::hexDigit<char>(header);
  return at;
}

char* writeUrnBody(const epc96::Fields& f, char* at) {
  at = epc96::writeDecimal(f.company, at);
  *at++ = '.';
  at = epc96::writeDecimal(f.item, at);
  *at++ = '.';
  return epc96::writeDecimal(f.serial, at);
}

// The values of one record, written into a scratch area they point into.
class Record {
 public:
  std::span<const std::string_view> values() const { return {values_.data(), count_}; }

  // The columns of kTdsColumns for an EPC that tds::check accepts.
  void fillTds(std::string_view epc, const epc96::Fields& f) {
    start(epc);
    add(writeHeaderHex(f.header, at_));
    add(epc96::writeDecimal(f.filter, at_));
    add(epc96::writeDecimal(f.partition, at_));
    add(tds::writeCompanyPrefix(f, at_));
    add(tds::writeItemReference(f, at_));
    add(epc96::writeDecimal(f.serial, at_));
    add(tds::writePureIdentityUri(f, at_));
    add(tds::writeTagUri(f, at_));
    add(tds::writeGtin14(f, at_));
    add(writeUrnBody(f, at_));
  }

  // The columns of kRawColumns, the window's texts, for partitions 0 to 6.
  void fillRaw(std::string_view epc, const epc96::Fields& f) {
    start(epc);
    add(writeHeaderHex(f.header, at_));
    for (int bit = static_cast<int>(sgtin96::kFilter.width) - 1; bit >= 0; --bit) {
      *at_++ = static_cast<char>('0' + ((f.filter >> bit) & 1));
    }
    add(at_);
    add(epc96::writeDecimal(f.partition, at_));
    add(epc96::writeDecimal(f.company, at_));
    add(epc96::writeDecimal(f.item, at_));
    add(epc96::writeDecimal(f.serial, at_));
    add(writeUrnBody(f, at_));
  }

  // The EPC alone, or with its urn_body.
  void fillShort(std::string_view epc, const epc96::Fields& f, bool withUrn) {
    start(epc);
    if (withUrn) add(writeUrnBody(f, at_));
  }

 private:
  void start(std::string_view epc) {
    at_ = mark_ = scratch_.data();
    values_[0] = epc;
    count_ = 1;
  }
  void add(char* end) {
    values_[count_++] = {mark_, static_cast<std::size_t>(end - mark_)};
    at_ = mark_ = end;
  }

  std::array<char, 512> scratch_{};
  std::array<std::string_view, kTdsColumns.size()> values_{};
  std::size_t count_ = 0;
  char* at_ = nullptr;
  char* mark_ = nullptr;
};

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
    if (length > 1 || epc96::hexValue(epc[i]) > 0xF) {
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
                 options.raw ? std::span<const std::string_view>(kRawColumns) : kTdsColumns),
        reporter_(reporter) {}

  // A report names the line when `lineNumber` is not 0; `characters` is the
  // length of the whole text when `epc` holds only its start.
  void decode(std::string_view epc, std::size_t lineNumber = 0,
              std::optional<std::size_t> characters = std::nullopt) {
    epc96::Bits bits{};
    if (!characters && epc96::parseHex(epc, bits)) {
      epc96::Fields fields{};
      const bool hasRow = epc96::split(bits, fields);
      if (options_.raw) {
        if (!hasRow) return report(lineNumber, epc, partitionOutOfRange(fields.partition).what());
        record_.fillRaw(epc, fields);
      } else {
        if (const auto refusal = tds::check(fields)) {
          return report(lineNumber, epc, describeSgtin96(*refusal));
        }
        record_.fillTds(epc, fields);
      }
      // 24 hex digits, and what the record wrote of digits, letters and URI punctuation.
      printer_.printPlain(record_.values());
      return;
    }
    const std::size_t length = characters ? *characters : characterCount(epc);
    reporter_.report(place(lineNumber) + (length == sgtin96::kEpcHexDigits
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
  unsigned partitionValue = sgtin96::kDefaultPartition;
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
T accepted(tds::Result<T> value) {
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
                 options.long_ ? std::span<const std::string_view>(kTdsColumns)
                               : std::span(kShortColumns.data(), options.withUrn ? 2 : 1)) {}

  void print(const epc96::Fields& fields) {
    epc96::Bits bits{};
    epc96::join(fields, bits);
    char hex[sgtin96::kEpcHexDigits];
    epc96::writeHex(bits, hex);
    print({hex, sizeof hex}, fields);
  }

  void print(std::string_view epc, const epc96::Fields& fields) {
    if (options_.long_) {
      record_.fillTds(epc, fields);
    } else {
      record_.fillShort(epc, fields, options_.withUrn);
    }
    printer_.print(record_.values());
  }

  // Consecutive serials from fields.serial on, refused whole past the last:
  // then nothing is printed and the reason comes back.
  std::optional<std::string> printBatch(epc96::Fields fields, std::uint64_t count) {
    if (fields.serial + count - 1 > tds::kLastSerial) {
      return "a batch of " + std::to_string(count) + " from serial " +
             std::to_string(fields.serial) + " would pass " + std::to_string(tds::kLastSerial) +
             ", the last SGTIN-96 serial";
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
                    std::u16string(sgtin96::kDefaultHeaderHex),
                    IntToBitStr(static_cast<std::int32_t>(options_.filterValue),
                                static_cast<int>(sgtin96::kFilter.width)),
                    u""};
    if (count > static_cast<std::uint64_t>(kLastSerial)) {
      throw batchPastLastSerial(TextToInt(state.inputs.serial), static_cast<std::int64_t>(count));
    }
    state.inputs.quantity = IntToText(static_cast<std::int64_t>(count));
    CheckBatch(state);
    epc96::Fields fields{};
    const bool made = GenerateOne(state, [&](const std::u16string& epc, const std::u16string&) {
      epc96::Bits bits{};
      if (!epc96::parseHex(std::u16string_view(epc), bits)) refuse("the codec made no EPC");
      epc96::split(bits, fields);
      if (const auto refusal = tds::check(fields)) {
        refuse("UPC-A " + quoteInput(options_.operands[0]) + ": " + describeSgtin96(*refusal));
      }
      char narrow[sgtin96::kEpcHexDigits];
      std::copy_n(epc.data(), sizeof narrow, narrow);
      print({narrow, sizeof narrow}, fields);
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

int decode(const std::vector<std::string>& args, Input& in, Writer& out, Reporter& reporter) {
  DecodeOptions options;
  std::string format = "tsv";
  std::vector<std::string> epcs;
  CLI::App app("", "decode");
  app.add_option("-f,--format", format);
  app.add_flag("--raw", options.raw);
  app.add_option("EPC", epcs);
  if (!parseArguments(app, kDecodeHelp, kVersion, args, out)) return kOk;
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

int encode(const std::vector<std::string>& args, Writer& out, Reporter& reporter) {
  EncodeOptions options;
  std::string format = "tsv";
  CLI::App app("", "encode");
  auto* gtin = app.add_option("-g,--gtin", options.gtin);
  auto* companyDigits = app.add_option("-c,--company-prefix-length", options.companyDigits);
  auto* uri = app.add_option("-u,--uri", options.uris);
  auto* partition = app.add_option("-p,--partition", options.partition);
  auto* filter = app.add_option("--filter", options.filter);
  app.add_option("-n,--count", options.count);
  app.add_flag("-l,--long", options.long_);
  app.add_flag("--with-urn", options.withUrn);
  app.add_option("-f,--format", format);
  app.add_option("ARGUMENTS", options.operands);
  gtin->needs(companyDigits)->excludes(uri)->excludes(partition);
  companyDigits->needs(gtin);
  uri->excludes(partition);
  if (!parseArguments(app, kEncodeHelp, kVersion, args, out)) return kOk;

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
  if (filter->count()) options.filterValue = optionValue(tds::parseFilter, options.filter);
  if (partition->count()) options.partitionValue = parsePartition(options.partition);
  if (companyDigits->count()) {
    options.companyDigitsValue = optionValue(tds::parseCompanyDigits, options.companyDigits);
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
    const std::uint64_t serial = accepted(tds::parseSerial(options.operands[0]));
    if (auto problem =
            encoder.printBatch(accepted(tds::fromGtin(options.gtin, options.companyDigitsValue,
                                                      options.filterValue, serial)),
                               options.countValue)) {
      refuse(*problem);
    }
    return kOk;
  }
  // Several URIs are encoded one after the other, a refused one reported
  // by name while the others go on.
  for (const auto& text : options.uris) {
    auto fields = tds::fromUri(text, options.filterValue);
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

}  // namespace

int run(const std::vector<std::string>& args, Input& in, Output& out, Output& err) {
  Writer writer(out);
  Reporter reporter(kProgram, writer, err);
  const std::string command = args.empty() ? std::string() : args[0];
  const bool known = command == "encode" || command == "decode";
  // Usage errors name the command and point to its help.
  const std::string usageName = std::string(kProgram) + (known ? " " + command : "");
  return guard(kProgram, usageName, writer, reporter, err, [&] {
    if (command == "encode") return encode(args, writer, reporter);
    if (command == "decode") return decode(args, in, writer, reporter);
    if (command == "--help" || command == "-h" || command == "help") {
      writer.append(kMainHelp);
    } else if (command == "--version") {
      writer.append(kVersion);
    } else if (command.empty()) {
      throw Failure{kUsage, "no command given"};
    } else {
      throw Failure{kUsage, (command[0] == '-' ? "unknown option " : "unknown command ") +
                                quoteInput(command)};
    }
    return int{kOk};
  });
}

}  // namespace orvanel::cli
