#include <orvanel/window/sgtin96.h>

#include <orvanel/window/convert.h>

namespace orvanel::window {

void formUrnBody(std::int64_t company, std::int64_t item, std::int64_t serial,
                 std::u16string& out) {
  out.clear();
  AppendIntText(company, out);
  out += u'.';
  AppendIntText(item, out);
  out += u'.';
  AppendIntText(serial, out);
}

}  // namespace orvanel::window
