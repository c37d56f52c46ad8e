// The binary level written: the EPC's fields in slots, the binary FORMAT rules run and its option
// chosen (options.cpp), then each of its fields written to bits (fields.cpp).
#include "codec/tds/epc_internal.h"

namespace orvanel::tds {

Result<BitString> encode(const NumberedEpc& epc) {
  using namespace numbered;
  if (!epc.scheme) return refuse(RefusalKind::UnknownScheme);
  Slots slots(*epc.scheme);
  fromEpc(epc, slots);
  int index = 0;
  return encodeOption(*epc.scheme, slots, index);
}

}  // namespace orvanel::tds
