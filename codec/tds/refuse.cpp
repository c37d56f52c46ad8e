#include "codec/tds/refuse.h"

namespace orvanel::tds {

Refusal refuse(RefusalKind kind, std::string_view field, std::size_t position, std::size_t length,
               std::uint64_t minimum, std::uint64_t maximum) {
  return Refusal{kind, std::string(field), position, length, minimum, maximum};
}

Refusal refuseNaming(RefusalKind kind, std::string_view field, std::string_view detail,
                     std::uint64_t minimum, std::uint64_t maximum) {
  Refusal r = refuse(kind, field, 0, 0, minimum, maximum);
  r.detail = detail;
  return r;
}

}  // namespace orvanel::tds
