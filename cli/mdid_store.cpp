#include "cli/mdid_store.h"

#include "cli/data_store.h"

namespace orvanel::cli {

std::filesystem::path mdidStorePath() { return dataStorePath(kMdidFileName, "the MDID list"); }

Result<MdidStoreInfo> importMdidList(const std::filesystem::path& source,
                                     const std::filesystem::path& store) {
  auto list = MdidList::parse(readWhole(source, kMaxMdidListBytes));
  if (!list) return list.refusal();
  const std::string compact = list->serialise();
  replaceAtomically(store, compact);
  return MdidStoreInfo{store, list->size(), list->models(), compact.size()};
}

std::optional<Result<MdidList>> loadMdidList(const std::filesystem::path& store) {
  auto bytes = readStored(store);
  if (!bytes) return std::nullopt;
  return MdidList::deserialise(*bytes);
}

}  // namespace orvanel::cli
