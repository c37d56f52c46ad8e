// The sgtin96 command line declared once: its commands, their arguments and
// options, and the columns of the records it prints. Its help texts are all
// written from these tables, so that adding an option or a column is one row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <orvanel/version.h>
#include "help_text.h"
#include "option_table.h"

namespace orvanel::cli::sgtin96 {

inline constexpr std::string_view kProgram = "sgtin96";
inline constexpr std::string_view kVersion = "sgtin96 (Orvanel) " ORVANEL_VERSION "\n";

enum Command : std::uint8_t { kEncode = 1, kDecode = 2 };

using help::Entry;

// Texts are wrapped at 76 columns, but for a paragraph wrapped by hand, which
// holds its line breaks (cli/help_text.h).
struct CommandSpec {
  std::string_view name;
  std::string_view summary;          // one line
  std::string_view usages;           // after "sgtin96 NAME ", one a line
  std::string_view text;             // paragraphs
  std::span<const Entry> arguments;  // listed after the text
  bool columns;                      // whether the columns are listed after the arguments
  std::string_view closing;          // paragraphs after the options
  std::string_view examples;         // lines
};

struct OptionSpec {
  char shortName;  // '\0' for none
  std::string_view longName;
  std::string_view value;  // the value's name; empty for a flag
  unsigned commands;       // a mask of Command
  std::string_view help;
};

// Which records hold a column: decode's (the TDS checks), decode --raw's, and
// encode's without --long, the EPC alone or with --with-urn.
enum RecordKind : std::uint8_t { kTdsRecord = 1, kRawRecord = 2, kShortRecord = 4 };

struct ColumnSpec {
  std::string_view name;
  unsigned records;  // a mask of RecordKind
  std::string_view help;
};

inline constexpr std::array<Entry, 4> kEncodeArguments = {{
    {"GTIN",
     "a GTIN-14, or a GTIN-8, -12 or -13 that is padded with zeros to 14\ndigits; the check "
     "digit must be right. The company prefix length\nL (6 to 12) chooses the partition: 12 - L."},
    {"URI",
     "a pure identity URI such as urn:epc:id:sgtin:0614141.812345.6789, or a tag URI such as "
     "urn:epc:tag:sgtin-96:3.0614141.812345.6789, which carries its own filter."},
    {"SERIAL", "0 to 274877906943, written in decimal without leading zeros."},
    {"UPC-A",
     "12 digits 0 to 9, taken as the Orvanel window takes them: the company number is digits 1 "
     "to 6, the item number digits 7 to 11, the check digit is not used, partition 5 unless "
     "--partition says otherwise. Here SERIAL is nine digits 0 to 9, and a batch stays within "
     "100000000 to 999999999."},
}};

inline constexpr std::array<CommandSpec, 2> kCommands = {{
    {"encode", "EPCs from a GTIN, a pure identity or tag URI, or a UPC-A",
     "[OPTIONS] --gtin GTIN --company-prefix-length L SERIAL\n[OPTIONS] --uri URI...\n[OPTIONS] "
     "UPC-A SERIAL",
     "Prints the SGTIN-96 EPC of a trade item and serial number as 24 upper-case hex digits; with "
     "--count, one line each for consecutive serial numbers.",
     kEncodeArguments, false,
     "Whatever encode prints, decode accepts: a UPC-A whose item number does not fit the "
     "partition's digits, for instance, is refused, naming the rule.",
     "  sgtin96 encode --gtin 80614141123458 -c 7 6789\n"
     "  sgtin96 encode --uri urn:epc:id:sgtin:0614141.812345.6789 --long\n"
     "  sgtin96 encode --count 3 019570997696 288000001\n"},
    {"decode",
     "EPCs checked and shown as fields, URIs and GTIN-14",
     "[OPTIONS] [EPC...]",
     "Checks each EPC (24 hex digits, either case) against the GS1 Tag Data Standard and prints "
     "one line for it. Without EPC arguments it reads one EPC per line from standard input. "
     "Blank lines are skipped; CR LF line ends and a UTF-8 byte-order mark at the start are "
     "accepted. A bad EPC is reported on standard error, with its line number, and decoding goes "
     "on to the end; the exit status is then 1.\n\nAn EPC is refused unless TDS allows it as an "
     "SGTIN-96: header 30 (another header is named with its scheme, such as 31 SSCC-96), "
     "partition 0 to 6, a company prefix below 10^L and an item reference below 10^K, where L = "
     "12 - partition and K = partition + 1 are their digit counts.",
     {},
     true,
     "",
     "  sgtin96 decode 3074257BF7194E4000001A85\n"
     "  sgtin96 decode --format csv < epcs.txt > epcs.csv\n"},
}};

// --format is two rows, one for each command's help of it.
inline constexpr std::array<OptionSpec, 13> kOptions = {{
    {'g', "gtin", "GTIN", kEncode, "encode from a GTIN"},
    {'c', "company-prefix-length", "L", kEncode,
     "how many digits of the GTIN (after the indicator) are the GS1 company prefix"},
    {'u', "uri", "URI...", kEncode,
     "encode from pure identity or tag URIs, one EPC (or batch) each; a refused one is reported "
     "and the others are still encoded"},
    {'p', "partition", "P", kEncode, "the partition of the UPC-A form, 0 to 6"},
    {'\0', "filter", "F", kEncode, "filter value 0 to 7 (default 1, point-of-sale\ntrade item)"},
    {'n', "count", "N", kEncode,
     "N EPCs for serials SERIAL to SERIAL + N - 1; a batch that would pass the last serial is "
     "refused whole"},
    {'l', "long", "", kEncode, "print the columns of 'sgtin96 decode' rather than the EPC alone"},
    {'\0', "with-urn", "", kEncode,
     "add a column urn_body: company.item.serial without padding, as the window shows it"},
    {'f', "format", "FORMAT", kEncode, "tsv (default), csv or json, as for decode"},
    {'f', "format", "FORMAT", kDecode,
     "tsv: tab-separated (the default); csv: comma-separated with a header line and CR LF line "
     "ends (RFC 4180); json: one JSON object per line (JSON Lines), every value a string"},
    {'\0', "raw", "", kDecode,
     "split any 96 bits the way the Orvanel window does, without the TDS checks; only partition "
     "7 is refused. Columns: epc, header (hex), filter (three bits), partition, company_prefix, "
     "item_reference, serial (numbers without padding) and urn_body"},
    {'h', "help", "", kEncode | kDecode, "show this help"},
    {'\0', "version", "", kEncode | kDecode, "show the version"},
}};

inline constexpr std::array<ColumnSpec, 11> kColumns = {{
    {"epc", kTdsRecord | kRawRecord | kShortRecord, "the EPC as given"},
    {"header", kTdsRecord | kRawRecord, "30"},
    {"filter", kTdsRecord | kRawRecord, "0 to 7"},
    {"partition", kTdsRecord | kRawRecord, "0 to 6"},
    {"company_prefix", kTdsRecord | kRawRecord, "L digits"},
    {"item_reference", kTdsRecord | kRawRecord,
     "K digits; the first is the GTIN's indicator digit"},
    {"serial", kTdsRecord | kRawRecord, "decimal"},
    {"pure_identity_uri", kTdsRecord, "urn:epc:id:sgtin:COMPANY.ITEM.SERIAL"},
    {"tag_uri", kTdsRecord, "urn:epc:tag:sgtin-96:FILTER.COMPANY.ITEM.SERIAL"},
    {"gtin14", kTdsRecord, "indicator, company prefix, item reference, check digit"},
    {"urn_body", kTdsRecord | kRawRecord | kShortRecord,
     "company.item.serial without padding, as the window shows"},
}};

// The names of the columns of one kind of record, in the table's order.
template <RecordKind kRecord>
inline constexpr auto kColumnsOf = [] {
  constexpr std::size_t kCount = [] {
    std::size_t n = 0;
    for (const ColumnSpec& c : kColumns) n += (c.records & kRecord) != 0;
    return n;
  }();
  std::array<std::string_view, kCount> names{};
  std::size_t n = 0;
  for (const ColumnSpec& c : kColumns) {
    if (c.records & kRecord) names[n++] = c.name;
  }
  return names;
}();

// An option's names as CLI11 takes them, by its long name.
inline std::string name(OptionRow<kOptions> row) { return cliNames(kOptions[row.index]); }

// The help of one command, or of the program for an empty name.
std::string help(std::string_view command);

}  // namespace orvanel::cli::sgtin96
