// The files epc keeps in the user's data folder (the GCP table's copy, the MDID list's) and how
// they are read and replaced: $XDG_DATA_HOME/orvanel/ (an unset, empty or relative
// XDG_DATA_HOME counts as absent, as the XDG Base Directory rules say), else
// $HOME/.local/share/orvanel/. Only regular files are read, and a FIFO does not stall the
// opening; a copy is replaced atomically, the old one staying whenever anything fails.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <orvanel/refusal.hpp>

#include "cli/common.h"
#include "cli/io.h"

namespace orvanel::cli {

// Neither variable gives a data folder: there is no stored copy to read.
class NoDataFolder : public IoError {
 public:
  using IoError::IoError;
};

// The path of `fileName` in the data folder; throws NoDataFolder, naming `what` is kept there,
// when neither variable gives a folder.
std::filesystem::path dataStorePath(std::string_view fileName, std::string_view what);

// The whole file, or IoError: anything but a regular file, a file of more than `limit` bytes
// and one that changes size while read are refused before (or instead of) being read whole.
std::string readWhole(const std::filesystem::path& path,
                      std::size_t limit = std::numeric_limits<std::size_t>::max());

// The stored copy at `path`, nothing when there is none; IoError when it cannot be read.
std::optional<std::string> readStored(const std::filesystem::path& path);

// The stored copy `load()` reads (an optional Result), when there is one and it is whole: a
// damaged one is reported ("the WHAT at PATH is damaged (why): import it again"), and so is one
// that cannot be read, and nothing comes back; with no data folder there is no copy to report.
template <class Load>
auto storedOrReported(Load load, std::filesystem::path (*path)(), std::string_view what,
                      Reporter& reporter) -> std::optional<std::decay_t<decltype(**load())>> {
  try {
    auto stored = load();
    if (!stored) return std::nullopt;
    if (*stored) return std::move(**stored);
    reporter.report("the " + std::string(what) + " at " + path().string() + " is damaged (" +
                    describe(stored->refusal()) + "): import it again");
  } catch (const NoDataFolder&) {
  } catch (const IoError& e) {
    reporter.report(e.what());
  }
  return std::nullopt;
}

// Writes `bytes` beside `target` and renames them over it once synced and read back the same;
// the temporary file goes whatever fails, and those of imports killed before are removed.
void replaceAtomically(const std::filesystem::path& target, std::string_view bytes);

// Why a file given to an import is not its table, as the import's message says it: an empty
// file, one in UTF-16, one in neither of the table's formats (`notTheTable`), one that lists
// nothing (`listsNothing`, where the refusal is WrongLength of `entries`); else the library's.
std::string importRefusalText(const Refusal& r, std::string_view notTheTable,
                              std::string_view entries, std::string_view listsNothing);

}  // namespace orvanel::cli
