#include "data_store.h"

namespace orvanel::cli {

std::uintmax_t fileSize(const std::filesystem::path& path) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  return ec ? 0 : bytes;
}

std::string importRefusalText(const Refusal& r, std::string_view notTheTable,
                              std::string_view entries, std::string_view listsNothing) {
  if (r.kind == RefusalKind::UnknownForm) {
    return r.detail == "empty"    ? std::string("is empty")
           : r.detail == "UTF-16" ? std::string("is UTF-16; save it as UTF-8")
                                  : std::string(notTheTable);
  }
  if (r.kind == RefusalKind::WrongLength && r.field == entries) return std::string(listsNothing);
  return describe(r);
}

}  // namespace orvanel::cli
