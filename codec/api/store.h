// The copies of GS1's tables that the library keeps for its user, one implementation for every
// table and every caller: where a copy lives ($XDG_DATA_HOME/orvanel/, else
// $HOME/.local/share/orvanel/; an unset, empty or relative XDG_DATA_HOME counts as absent, as
// the XDG Base Directory rules say), the one rule by which a table's file and its copy are read
// (a regular file, opened without waiting for a FIFO's writer, of at most the table's cap, read
// no further than the size it had when opened), and the atomic replace of a copy (written
// beside it under a lock, synced, read back, renamed over it). Failures throw std::system_error.
#pragma once

#include <orvanel/refusal.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::store {

// One table's copy: its file name, how messages name it, and the most bytes a file of it holds.
struct Kind {
  std::string_view fileName, what;
  std::size_t maxBytes;
};

// Where the copy lives; nothing when neither variable gives a folder.
std::optional<std::filesystem::path> pathOf(const Kind& kind);

// The whole file by the rule above.
std::string readFile(const std::filesystem::path& path, const Kind& kind);

// `bytes` put at `target` atomically; the temporary file goes whatever fails, and those of
// imports killed before (unlocked and a minute old) are removed.
void replace(const std::filesystem::path& target, std::string_view bytes);

// The copy's path: `store`, or where the kind's copy lives; throws for no data folder.
std::filesystem::path target(const std::filesystem::path& store, const Kind& kind);

// A table read from its file, checked, and kept as the copy at `store` (empty: its own path).
template <class Table>
Result<Table> importFile(const std::filesystem::path& source, const std::filesystem::path& store,
                         const Kind& kind) {
  const std::filesystem::path to = target(store, kind);
  auto table = Table::parse(readFile(source, kind));
  if (!table) return table.refusal();
  replace(to, table->serialise());
  return table;
}

// The copy at `store` (empty: its own path, nothing with no data folder); nothing where none is.
template <class Table>
std::optional<Result<Table>> load(const std::filesystem::path& store, const Kind& kind) {
  std::optional<std::filesystem::path> path = store;
  if (store.empty()) path = pathOf(kind);
  std::error_code ec;
  if (!path || !std::filesystem::exists(*path, ec)) {
    if (ec) throw std::filesystem::filesystem_error("cannot read", *path, ec);
    return std::nullopt;
  }
  return Table::deserialise(readFile(*path, kind));
}

}  // namespace orvanel::store
