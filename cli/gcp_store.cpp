#include "cli/gcp_store.h"

#include "cli/data_store.h"

namespace orvanel::cli {
namespace {

namespace fs = std::filesystem;

GcpStoreInfo infoOf(const fs::path& store, const GcpTable& table, std::uintmax_t bytes) {
  return {store, std::string(table.date()), table.size(), bytes};
}

}  // namespace

fs::path gcpStorePath() { return dataStorePath(kGcpFileName, "the GCP table"); }

Result<GcpStoreInfo> importGcpTable(const fs::path& source, const fs::path& store) {
  const std::string text = readWhole(source);
  auto table = GcpTable::parse(text);
  if (!table) return table.refusal();
  const std::string compact = table->serialise();
  replaceAtomically(store, compact);
  return infoOf(store, *table, compact.size());
}

std::optional<Result<GcpTable>> loadGcpTable(const fs::path& store) {
  auto bytes = readStored(store);
  if (!bytes) return std::nullopt;
  return GcpTable::deserialise(*bytes);
}

std::optional<Result<GcpStoreInfo>> showGcpTable(const fs::path& store) {
  auto table = loadGcpTable(store);
  if (!table) return std::nullopt;
  if (!*table) return Result<GcpStoreInfo>((*table).refusal());
  std::error_code ec;
  const auto bytes = fs::file_size(store, ec);
  return Result<GcpStoreInfo>(infoOf(store, **table, ec ? 0 : bytes));
}

}  // namespace orvanel::cli
