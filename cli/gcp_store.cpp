#include "cli/gcp_store.h"

#include "cli/data_store.h"

namespace orvanel::cli {
namespace {

namespace fs = std::filesystem;

GcpStoreInfo infoOf(const fs::path& store, const tds::GcpTable& table, std::uintmax_t bytes) {
  return {store, table.date(), table.size(), bytes};
}

}  // namespace

fs::path gcpStorePath() { return dataStorePath(kGcpFileName, "the GCP table"); }

tds::Result<GcpStoreInfo> importGcpTable(const fs::path& source, const fs::path& store) {
  const std::string text = readWhole(source);
  auto table = tds::parseGcpPrefixList(text);
  if (!table) return table.refusal();
  const std::string compact = table->serialise();
  replaceAtomically(store, compact);
  return infoOf(store, *table, compact.size());
}

std::optional<tds::Result<tds::GcpTable>> loadGcpTable(const fs::path& store) {
  auto bytes = readStored(store);
  if (!bytes) return std::nullopt;
  return tds::GcpTable::deserialise(*bytes);
}

std::optional<tds::Result<GcpStoreInfo>> showGcpTable(const fs::path& store) {
  auto table = loadGcpTable(store);
  if (!table) return std::nullopt;
  if (!*table) return tds::Result<GcpStoreInfo>((*table).refusal());
  std::error_code ec;
  const auto bytes = fs::file_size(store, ec);
  return tds::Result<GcpStoreInfo>(infoOf(store, **table, ec ? 0 : bytes));
}

}  // namespace orvanel::cli
