// The stored copies of GS1's tables as the epc commands use them: the library keeps them
// (GcpTable and MdidList's storedPath, importFile, loadStored); here, a copy loaded for a run
// with what is wrong with it reported, and the words of an import's refusal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <orvanel/refusal.hpp>

#include "common.h"
#include "io.h"

namespace orvanel::cli {

// The stored copy of a table (GcpTable, MdidList), when there is one and it is whole: a damaged
// one is reported ("the WHAT at PATH is damaged (why): import it again"), and so is one that
// cannot be read, and nothing comes back; with no data folder there is no copy to report.
template <class Table>
std::optional<Table> storedOrReported(std::string_view what, Reporter& reporter) {
  try {
    auto stored = Table::loadStored();
    if (!stored) return std::nullopt;
    if (*stored) return std::move(**stored);
    reporter.report("the " + std::string(what) + " at " + Table::storedPath()->string() +
                    " is damaged (" + describe(stored->refusal()) + "): import it again");
  } catch (const std::system_error& e) {
    reporter.report(e.what());
  }
  return std::nullopt;
}

// The size of a file, 0 when it cannot be told.
std::uintmax_t fileSize(const std::filesystem::path& path);

// Why a file given to an import is not its table, as the import's message says it: an empty
// file, one in UTF-16, one in neither of the table's formats (`notTheTable`), one that lists
// nothing (`listsNothing`, where the refusal is WrongLength of `entries`); else the library's.
std::string importRefusalText(const Refusal& r, std::string_view notTheTable,
                              std::string_view entries, std::string_view listsNothing);

}  // namespace orvanel::cli
