#include "codec/tds/slots.h"

#include "codec/tds/epc_internal.h"

namespace orvanel::tds::numbered {

std::size_t slotNamed(const Scheme& s, std::string_view name) {
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    if (s.slots[i] == name) return i;
  }
  return kMaxSlots;
}

int companyPrefixLength(const Scheme& s, const Slots& slots) {
  // Each scheme's slot of the GS1 Company Prefix, found by name once.
  static const auto kCompanyPrefixSlot = [] {
    std::array<std::size_t, 256> slot{};
    for (const Scheme* scheme : tdt::kSchemes) {
      slot[scheme->header] = slotNamed(*scheme, "gs1companyprefix");
    }
    return slot;
  }();
  const std::size_t gcp = kCompanyPrefixSlot[s.header];
  return gcp < s.valueFields ? int(slots[gcp].size()) : -1;
}

void toEpc(const Scheme& s, const Slots& slots, int option, NumberedEpc& epc) {
  epc.scheme = &s;
  const std::size_t values = s.valueFields;  // read once, not again after each character stored
  for (std::size_t i = 0; i < epc.fields.size(); ++i) {
    epc.fields[i].clear();  // then appended to: its storage is used again
    if (i < values) epc.fields[i].append(slots[i]);
  }
  epc.option = option;
}

NumberedEpc toEpc(const Scheme& s, const Slots& slots, int option) {
  NumberedEpc epc;
  toEpc(s, slots, option, epc);
  return epc;
}

}  // namespace orvanel::tds::numbered
