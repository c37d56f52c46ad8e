#include "sgtin96_table.h"

#include <algorithm>
#include <vector>

namespace orvanel::cli::sgtin96 {
namespace {

constexpr std::size_t kWidth = 76;

constexpr std::string_view kAbout =
    "Makes and reads GS1 SGTIN-96 EPCs, the 96-bit identities written into the RFID tags of "
    "trade items. It follows the GS1 Tag Data Standard (TDS) and the usual Unix conventions: "
    "options go before or after the arguments, '--' ends them, results go to standard output "
    "and problems to standard error.";

constexpr std::string_view kExit =
    "Exit status: 0 when all went well; 1 when some data was refused (an EPC, URI,\n"
    "GTIN, UPC-A or serial) or a read or write failed; 2 when the command line\n"
    "itself was wrong (an unknown command or option, an option given twice, a\n"
    "missing or empty value, an option value out of its range, a missing or\n"
    "extra argument), and then nothing is printed.";

// Each list's help starts two columns after its longest name.
template <class Rows, class Name>
std::size_t columnOf(const Rows& rows, Name name) {
  std::size_t longest = 0;
  for (const auto& r : rows) longest = std::max(longest, name(r).size());
  return 2 + longest + 2;
}

std::string entries(std::span<const Entry> rows) {
  const std::size_t column = columnOf(rows, [](const Entry& e) { return e.name; });
  std::string out;
  for (const Entry& e : rows) out += help::row(e.name, e.help, column, kWidth);
  return out;
}

std::string optionName(const OptionSpec& o) {
  return help::optionName(o.shortName, o.longName, o.value);
}

}  // namespace

std::string help(std::string_view command) {
  const auto spec = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const CommandSpec& c) { return c.name == command; });
  if (spec == kCommands.end()) {
    std::array<Entry, kCommands.size()> commands{};
    std::transform(kCommands.begin(), kCommands.end(), commands.begin(), [](const CommandSpec& c) {
      return Entry{c.name, c.summary};
    });
    return help::program(kProgram, "[ARGUMENTS]", kAbout, commands, kExit, "", kWidth);
  }
  const auto mask = unsigned(1u << (spec - kCommands.begin()));
  const std::string lead = std::string(kProgram) + " " + std::string(spec->name) + " ";
  std::string out = "Usage: ";
  std::string_view usages = spec->usages;
  for (std::size_t end; (end = usages.find('\n')) != std::string_view::npos;) {
    out += lead + std::string(usages.substr(0, end)) + "\n       ";
    usages.remove_prefix(end + 1);
  }
  out += lead + std::string(usages) + "\n" + help::wrap(spec->text, kWidth);
  if (!spec->arguments.empty()) {
    out += '\n';  // not "\n" + ...: GCC 12 -O3 warns of an overlap it cannot have
    out += entries(spec->arguments);
  }
  if (spec->columns) {
    std::array<Entry, kColumns.size()> columns{};
    std::transform(kColumns.begin(), kColumns.end(), columns.begin(), [](const ColumnSpec& c) {
      return Entry{c.name, c.help};
    });
    out += "\nColumns, in this order:\n" + entries(columns);
  }
  std::vector<Entry> options;
  std::vector<std::string> names;
  names.reserve(kOptions.size());
  for (const OptionSpec& o : kOptions) {
    if (o.commands & mask) options.push_back({names.emplace_back(optionName(o)), o.help});
  }
  out += "\nOptions:\n" + entries(options);
  if (!spec->closing.empty()) {
    out += '\n';  // not "\n" + ...: GCC 12 -O3 warns of an overlap it cannot have
    out += help::wrap(spec->closing, kWidth);
  }
  out += "\nExamples:\n" + std::string(spec->examples);
  return out;
}

}  // namespace orvanel::cli::sgtin96
