#include "codec/window/sgtin96.h"

#include "codec/window/convert.h"

namespace orvanel::sgtin96 {

void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial,
                 std::u16string& out) {
  out.clear();
  AppendIntText(company, out);
  out += u'.';
  AppendIntText(item, out);
  out += u'.';
  AppendIntText(serial, out);
}

}  // namespace orvanel::sgtin96
