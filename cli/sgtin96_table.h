// The sgtin96 command line declared: its name and version, the help texts of
// the program and of each command, and the columns of the records it prints.
#pragma once

#include <array>
#include <string_view>

#include "orvanel/version.h"

namespace orvanel::cli::sgtin96 {

inline constexpr std::string_view kProgram = "sgtin96";
inline constexpr std::string_view kVersion = "sgtin96 (Orvanel) " ORVANEL_VERSION "\n";

inline constexpr std::string_view kMainHelp = R"(Usage: sgtin96 COMMAND [OPTIONS] [ARGUMENTS]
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

inline constexpr std::string_view kEncodeHelp =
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

inline constexpr std::string_view kDecodeHelp = R"(Usage: sgtin96 decode [OPTIONS] [EPC...]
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

inline constexpr std::string_view kEpcColumn = "epc";
inline constexpr std::string_view kUrnBodyColumn = "urn_body";
inline constexpr std::array<std::string_view, 11> kTdsColumns = {
    kEpcColumn,       "header",         "filter",      "partition",
    "company_prefix", "item_reference", "serial",      "pure_identity_uri",
    "tag_uri",        "gtin14",         kUrnBodyColumn};
inline constexpr std::array<std::string_view, 8> kRawColumns = {
    kEpcColumn,       "header",         "filter", "partition",
    "company_prefix", "item_reference", "serial", kUrnBodyColumn};
inline constexpr std::array<std::string_view, 2> kShortColumns = {kEpcColumn, kUrnBodyColumn};

}  // namespace orvanel::cli::sgtin96
