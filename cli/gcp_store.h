// The local copy of GS1's GCP length table (<orvanel/epc.hpp>) on disk: GS1
// publishes the table monthly and it is not ours to ship, so a user imports
// the XML or JSON file they downloaded and the commands read the compact
// copy. The copy lives at $XDG_DATA_HOME/orvanel/gcp-prefixes.bin (an unset,
// empty or relative XDG_DATA_HOME counts as absent, as the XDG Base Directory
// rules say), else at $HOME/.local/share/orvanel/gcp-prefixes.bin. An import
// replaces the copy atomically: the old one stays whenever anything fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <orvanel/epc.hpp>
#include "cli/io.h"

namespace orvanel::cli {

inline constexpr std::string_view kGcpFileName = "gcp-prefixes.bin";

// Where the copy lives; throws IoError when neither variable gives a folder.
std::filesystem::path gcpStorePath();

struct GcpStoreInfo {
  std::filesystem::path path;
  std::string date;
  std::size_t entries = 0;
  std::uintmax_t bytes = 0;  // the compact copy's size
};

// Reads the whole source file, parses and checks it, and puts its compact form
// at `store`: written to a temporary file in the same folder (created if
// need be), synced, read back, and only then renamed over the old copy. A
// table the codec refuses comes back as the refusal; a file that cannot be
// read or written throws IoError. Either way the old copy is untouched.
Result<GcpStoreInfo> importGcpTable(const std::filesystem::path& source,
                                    const std::filesystem::path& store = gcpStorePath());

// The copy at `store`: nothing when there is none; a refusal when it is
// corrupt or truncated; IoError when it cannot be read.
std::optional<Result<GcpTable>> loadGcpTable(const std::filesystem::path& store = gcpStorePath());

// Where the copy is, its date and entry count, for `epc gcp show`; nothing
// when there is no copy.
std::optional<Result<GcpStoreInfo>> showGcpTable(
    const std::filesystem::path& store = gcpStorePath());

}  // namespace orvanel::cli
