#include "epc_tid.h"

#include <CLI/CLI.hpp>
#include <orvanel/tid.hpp>

#include <array>
#include <optional>

#include "data_store.h"
#include "epc_table.h"
#include "option_table.h"
#include "quote.h"

namespace orvanel::cli {
namespace {

constexpr auto kColumnNames = epc::namesOf(epc::kTidColumns);
consteval std::size_t column(std::string_view name) {
  return epc::columnIn(epc::kTidColumns, name);
}

// The low `digits` hex digits of a number, upper case: three for the MDID and TMN, as the
// STID URI writes them (TDS section 16.3.2).
std::string hexDigits(unsigned value, int digits) {
  std::string out;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[value >> shift & 0xF];
  }
  return out;
}

int importCommand(const std::string& file, Writer& out, Reporter& reporter) {
  const auto copy = MdidList::storedPath();
  if (!copy) {
    reporter.report("no folder for the MDID list: neither XDG_DATA_HOME nor HOME is set");
    return kFailure;
  }
  auto list = MdidList::importFile(file, *copy);
  if (!list) {
    const std::string why = importRefusalText(
        list.refusal(), "is not GS1's MDID list: JSON of makers with mdid, manufacturer and chips",
        "mdid", "lists no makers");
    reporter.report("MDID list " + quoteInput(file) + ": " + why + " (the list in use is kept)");
    return kFailure;
  }
  out.append("imported " + std::to_string(list->size()) + " makers and " +
             std::to_string(list->models()) + " models into " + copy->string() + "\n");
  return kOk;
}

}  // namespace

int tidCommand(const std::vector<std::string>& args, Input& in, Writer& out, Reporter& reporter,
               std::string_view version) {
  CLI::App app("", "tid");
  std::string format;
  CLI::Option* formatOption = nullptr;
  for (const epc::OptionSpec& o : epc::kOptions) {
    if (o.longName == "format") formatOption = app.add_option(cliNames(o), format);
  }
  std::vector<std::string> inputs;
  app.add_option("TID", inputs);
  if (!parseArguments(app, epc::help("tid"), version, args, out)) return kOk;
  if (!inputs.empty() && inputs[0] == "import") {
    if (inputs.size() != 2 || formatOption->count() > 0) {
      throw Failure{kUsage, "tid import takes one FILE and no option"};
    }
    return importCommand(inputs[1], out, reporter);
  }
  const Format chosen = formatOption->count() > 0 ? parseFormat(format) : Format::Tsv;
  // GS1's list, when imported; without it the numbers are shown alone.
  const std::optional<MdidList> list = storedOrReported<MdidList>("MDID list", reporter);
  RecordPrinter printer(out, chosen, kColumnNames);
  std::array<std::string, kColumnNames.size()> texts;
  std::array<std::string_view, kColumnNames.size()> values{};
  forEachInput(inputs, in, out, reporter,
               [&](std::string_view text, std::size_t line, std::optional<std::size_t> chars) {
                 if (chars)
                   return reportInput(reporter, line, text, chars, "is too long for a TID bank");
                 const auto tid = Tid::read(text);
                 if (!tid) return reportInput(reporter, line, text, {}, describe(tid.refusal()));
                 const auto uri = tid->stidUri();
                 const auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
                 texts[column("allocation_class")] = hexDigits(tid->allocationClass, 2);
                 texts[column("xtid")] = bit(tid->xtid);
                 texts[column("security")] = bit(tid->security);
                 texts[column("file")] = bit(tid->file);
                 texts[column("mdid")] = hexDigits(tid->mdid, 3);
                 texts[column("tmn")] = hexDigits(tid->tmn, 3);
                 texts[column("manufacturer")] = list ? list->manufacturer(tid->mdid) : "";
                 texts[column("model")] = list ? list->model(tid->mdid, tid->tmn) : "";
                 texts[column("xtid_header")] =
                     tid->xtidHeader ? hexDigits(*tid->xtidHeader, 4) : "";
                 texts[column("serial")] = tid->serial;
                 texts[column("optional_command_support")] = tid->optionalCommandSupport;
                 texts[column("block_write_erase")] = tid->blockWriteErase;
                 texts[column("user_memory")] = tid->userMemory;
                 texts[column("stid_uri")] = uri ? *uri : "";
                 texts[column("rest")] = tid->rest;
                 for (std::size_t i = 0; i < texts.size(); ++i) values[i] = texts[i];
                 values[column("input")] = text;
                 printer.print(values);
               });
  printer.printHeader();
  return reporter.exitCode();
}

}  // namespace orvanel::cli
