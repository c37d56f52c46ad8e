// The local copy of GS1's MDID list (<orvanel/tid.hpp>) on disk, kept as the GCP table's is
// (cli/data_store.h): GS1 publishes mdid_list.json and it is not ours to ship, so a user
// imports the file they downloaded and `epc tid` reads the compact copy,
// $XDG_DATA_HOME/orvanel/mdid-list.bin. An import replaces the copy atomically.
#pragma once

#include <orvanel/tid.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvanel::cli {

inline constexpr std::string_view kMdidFileName = "mdid-list.bin";
// GS1's list is some tens of kilobytes; a file past this is not it, and is not read.
inline constexpr std::size_t kMaxMdidListBytes = std::size_t{16} << 20;

// Where the copy lives; throws IoError when neither variable gives a folder.
std::filesystem::path mdidStorePath();

struct MdidStoreInfo {
  std::filesystem::path path;
  std::size_t makers = 0, models = 0;
  std::uintmax_t bytes = 0;  // the compact copy's size
};

// Reads the whole source file, parses it and puts its compact form at `store`. A list the
// library refuses comes back as the refusal; a file that cannot be read or written (one that is
// no regular file, or larger than kMaxMdidListBytes) throws IoError. Either way the old copy is
// untouched.
Result<MdidStoreInfo> importMdidList(const std::filesystem::path& source,
                                     const std::filesystem::path& store = mdidStorePath());

// The copy at `store`: nothing when there is none; a refusal when it is damaged; IoError when
// it cannot be read.
std::optional<Result<MdidList>> loadMdidList(const std::filesystem::path& store = mdidStorePath());

}  // namespace orvanel::cli
