// The epc command line declared once: its commands, options and columns. The
// program's help, the manual page epc(1) and the bash and zsh completions are
// all written from these tables (the last three by the epc_docs tool at build
// time), so that adding an option or a column is one row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <orvanel/epc.hpp>

namespace orvanel::cli::epc {

enum Command : std::uint8_t { kDecode = 1, kEncode = 2, kConvert = 4, kGcp = 8, kTid = 16 };

struct CommandSpec {
  // At most ten characters, the width that Help() pads names to, and without spaces or colons,
  // which the completions use as separators.
  std::string_view name;
  std::string_view usage;    // after "epc NAME "
  std::string_view summary;  // one line
  std::string_view text;     // paragraphs, wrapped at 78 columns
};

// What a completion offers for an option's value.
enum class Values : std::uint8_t { None, Scheme, Form, Format, Number, Url, File };

// One option as the help, the manual and both completions see it. `value` and `values` have to
// agree: zsh decides from an empty `value` that the option is a flag, while bash looks only at
// `values`.
struct OptionSpec {
  char shortName;  // '\0' for none
  std::string_view longName;
  std::string_view value;  // the value's name; empty for a flag
  Values values;
  // An option appears only in the help and completion of commands whose bit is set, and the manual
  // lists those commands after its text.
  unsigned commands;  // a mask of Command
  std::string_view help;
};

struct ColumnSpec {
  std::string_view name;
  std::string_view help;
  std::optional<Form> form = {};  // the EPC's form it holds, if it is one
};

inline constexpr std::array<CommandSpec, 5> kCommands = {{
    {"decode", "[OPTIONS] [INPUT...]", "EPCs in any form, shown as every form and field",
     "Reads each INPUT, or each line of standard input when there is none, in whatever form "
     "it comes, and prints one record for it. A bad input is reported on standard error with "
     "its line number and the rest go on; the exit status is then 1. Blank lines are skipped; "
     "CR LF line ends and a UTF-8 byte-order mark at the start are accepted; a line of more "
     "than 65,535 bytes is refused as too long for any EPC form. Lines that do not "
     "come from a terminal are shared among the machine's cores in batches; the records and "
     "reports come out in the order of the input all the same."},
    {"encode", "--scheme S [OPTIONS] [INPUT...]", "the EPC binary of a chosen scheme",
     "Makes the EPC of scheme S from each INPUT in any form and prints it as hex (or as --to "
     "says), or with --long as decode's columns."},
    {"convert", "--to FORM [OPTIONS] [INPUT...]", "EPCs from any form to any form",
     "Writes each INPUT in FORM, keeping its scheme unless --scheme says otherwise."},
    {"gcp", "import FILE | gcp show", "GS1's table of GS1 Company Prefix lengths",
     "'epc gcp import FILE' reads GS1's GCPPrefixFormatList (XML or JSON), checks it and keeps a "
     "compact copy with its date in $XDG_DATA_HOME/orvanel/ (else ~/.local/share/orvanel/), "
     "replacing the old copy only when the new one was read whole. 'epc gcp show' says where "
     "the copy is, its date and its entry count. Every conversion that needs a company prefix "
     "length (a GTIN, an element string or a Digital Link to a numbered scheme) takes the "
     "longest matching prefix of the copy; --company-prefix-length overrides it."},
    {"tid", "[OPTIONS] [TID...] | tid import FILE", "the TID memory banks of Gen2 tags",
     "Reads each TID, or each line of standard input when there is none, and prints its "
     "fields (TDS section 16) as the columns below. A TID is the hex of the bank as a reader "
     "reports it, in whole 16-bit words (either case, 32 to 512 bits), or a serialised TID "
     "URI (urn:epc:stid:...). A bank whose XTID bit is set and that holds more than its first "
     "32 bits must hold every segment its XTID header announces; a bank of another allocation "
     "class than E2 is refused. 'epc tid import FILE' reads GS1's MDID list (mdid_list.json), "
     "checks it and keeps a compact copy beside the GCP table's, replacing the old copy only "
     "when the new one was read whole; the manufacturer and model columns then name the chip, "
     "and are empty without it."},
}};

inline constexpr std::array<OptionSpec, 11> kOptions = {{
    {'s', "scheme", "S", Values::Scheme, kDecode | kEncode | kConvert,
     "the EPC scheme to make, such as SGTIN-96, SGTIN-198 or SGTIN+ (any letter case)"},
    {'t', "to", "FORM", Values::Form, kEncode | kConvert,
     "the form to write: hex (encode's default), bits, tag-uri, pure-uri, raw-uri, "
     "element-string, digital-link, ai-json or bare"},
    {'\0', "filter", "F", Values::Number, kDecode | kEncode | kConvert,
     "the filter value for the forms that carry none (default 0) or in place of the input's: 0 "
     "to 7, but 0 to 15 for USDOD-96 and 0 to 63 for ADI-var, as each scheme's definition "
     "gives it; GID-96 has no filter field, and refuses one"},
    {'c', "company-prefix-length", "L", Values::Number, kDecode | kEncode | kConvert,
     "how many digits of a GS1 key are its company prefix, in place of GS1's table"},
    {'\0', "dl-stem", "URL", Values::Url, kDecode | kEncode | kConvert,
     "the start of the Digital Links written (default https://id.gs1.org): "
     "http[s]://host[:port][/path], the host and path of letters, digits, - . _ ~ and %XX, no "
     "query or fragment, at most 1024 bytes; a '++' EPC's own are on its own host"},
    {'n', "count", "N", Values::Number, kEncode | kConvert,
     "N EPCs for consecutive serials (or serial, asset or service references) from the input's "
     "on; a batch that would leave the field's range is refused whole"},
    {'\0', "pc", "", Values::None, kDecode | kEncode | kConvert,
     "hex inputs are EPC memory banks as readers report them: the PC word first, whose length "
     "bits must match the EPC after it"},
    {'l', "long", "", Values::None, kEncode | kConvert, "print decode's columns"},
    {'f', "format", "FORMAT", Values::Format, kDecode | kEncode | kConvert | kTid,
     "tsv (the default: a tab between columns, and in a value \\t, \\n, \\r and \\\\ for a "
     "tab, line feed, carriage return and backslash), csv (a header line, CR LF, RFC 4180) or "
     "json (JSON Lines). A single form (encode and convert without --long) is printed a line "
     "each as it is in tsv, but for one holding a tab or line end, escaped as tsv escapes it"},
    {'h', "help", "", Values::None, kDecode | kEncode | kConvert | kGcp | kTid, "show this help"},
    {'\0', "version", "", Values::None, kDecode | kEncode | kConvert | kGcp | kTid,
     "show the version"},
}};

inline constexpr std::array<ColumnSpec, 9> kColumns = {{
    {"input", "the input as given"},
    {"scheme", "the EPC scheme, as GS1's Tag Data Translation names it"},
    {"hex", "the EPC's bits as hex, padded with zeros to whole 16-bit words", Form::Hex},
    {"filter",
     "the filter value: 0 to 7, USDOD-96's 0 to 15, ADI-var's 0 to 63; empty for GID-96, which has "
     "no filter field"},
    {"pure_identity_uri",
     "urn:epc:id:... (for the '+' schemes, only where the company prefix length is known)",
     Form::PureUri},
    {"tag_uri", "urn:epc:tag:... (empty for the '+' schemes)", Form::TagUri},
    {"element_string", "the GS1 element string, (01)...(21)... (empty where no GS1 key)",
     Form::ElementString},
    {"digital_link", "the GS1 Digital Link URI (empty where no GS1 key)", Form::DigitalLink},
    {"fields",
     "the scheme's own fields named as TDT names them, name=value;..., a ';', '=' or '%' in a "
     "value written %3B, %3D or %25; in JSON each field is a member of its own instead, as it "
     "is"},
}};

// tid's columns. Hex is upper case; the MDID and TMN are three digits, as the STID URI writes
// them (TDS section 16.3.2).
inline constexpr std::array<ColumnSpec, 16> kTidColumns = {{
    {"input", "the input as given"},
    {"allocation_class", "bits 00h-07h: E2, GS1's ISO/IEC 15963 class"},
    {"xtid", "bit 08h: 1 when the bank holds an XTID after bit 1Fh"},
    {"security", "bit 09h: 1 when the chip takes Authenticate or Challenge"},
    {"file", "bit 0Ah: 1 when the chip takes FileOpen"},
    {"mdid", "bits 0Bh-13h: the 9-bit mask designer ID, GS1's number of the chip's maker"},
    {"tmn", "bits 14h-1Fh: the 12-bit tag model number, the maker's own"},
    {"manufacturer", "the maker's name in the imported MDID list (empty without one)"},
    {"model", "the model's name in the imported MDID list (empty without one)"},
    {"xtid_header", "bits 20h-2Fh when the bank holds an XTID"},
    {"serial", "the XTID serial, 48 to 144 bits as the header says"},
    {"optional_command_support", "the XTID's 16-bit segment of optional commands"},
    {"block_write_erase", "the XTID's 64-bit BlockWrite and BlockErase segment"},
    {"user_memory", "the XTID's 32-bit user memory and BlockPermaLock segment"},
    {"stid_uri", "urn:epc:stid:x...x...x... where there is a serial (TDS section 16.3)"},
    {"rest",
     "the bits after those above: a maker's own data, or all after an XTID header "
     "whose extended-header bit is set"},
}};

// A table's column names, in its order, as the record printers take them.
template <std::size_t N>
constexpr std::array<std::string_view, N> namesOf(const std::array<ColumnSpec, N>& columns) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = columns[i].name;
  return names;
}

// The index of a column named in the code, found when it compiles: a name the table lacks does
// not compile.
template <std::size_t N>
consteval std::size_t columnIn(const std::array<ColumnSpec, N>& columns, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (columns[i].name == name) return i;
  }
  throw "no column of that name";
}

// The completions do not read this array: epc_table.cpp spells out "tsv csv json" for bash and
// again for zsh, and --format's help describes each one. A new format has to be added in all of
// those places.
inline constexpr std::array<std::string_view, 3> kFormats = {"tsv", "csv", "json"};

// The help of one command, or of the program for an empty name.
std::string help(std::string_view command);
std::string manPage(std::string_view version, std::string_view date);
std::string bashCompletion();
std::string zshCompletion();

}  // namespace orvanel::cli::epc
