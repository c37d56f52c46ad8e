// The C interface (<orvanel/orvanel.h>) as a C caller drives it: the first byte chooses the read
// options (bit 0 a filter in bits 1-3, bits 4-7 a company prefix length of 6 to 12 or none, and
// with bit 0 clear bits 1-3 a scheme), the rest is the text, read without a NUL after it.
// A refusal has a kind of the header's and an English message; an EPC writes every form it has
// into a buffer exactly as long as it says (a byte past it stays as it was, and a buffer one
// byte short is refused as too small), and its hex, bits, raw and tag URIs read back to the same
// hex. Everything made is freed: LeakSanitizer tells.
#include <orvanel/orvanel.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kSchemes[] = {nullptr,   "SGTIN-96", "SGTIN-198", "SGTIN+",
                                    "SSCC-96", "DSGTIN+",  "SSCC++",    "adi-var"};

// The form's text, written with the length the interface asks for.
std::string written(const orvanel_epc* epc, int form, orvanel_refusal& refusal) {
  const std::size_t length = orvanel_epc_write(epc, form, nullptr, nullptr, 0, &refusal);
  if (refusal.kind != ORVANEL_BUFFER_TOO_SMALL) {
    require(length == 0 && refusal.kind != ORVANEL_OK && refusal.message[0] != '\0');
    return {};
  }
  std::vector<char> buffer(length + 2, '\x7F');
  require(orvanel_epc_write(epc, form, nullptr, buffer.data(), length, &refusal) == length &&
          refusal.kind == ORVANEL_BUFFER_TOO_SMALL && buffer[0] == '\x7F');
  require(orvanel_epc_write(epc, form, nullptr, buffer.data(), length + 1, &refusal) == length);
  require(refusal.kind == ORVANEL_OK && buffer[length] == '\0' && buffer[length + 1] == '\x7F' &&
          std::strlen(buffer.data()) == length);
  return std::string(buffer.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  orvanel_read_options options = {nullptr, -1, -1, nullptr};
  if (data[0] & 1) {
    options.filter = (data[0] >> 1) & 7;
  } else {
    options.scheme = kSchemes[(data[0] >> 1) & 7];
  }
  if (const int length = data[0] >> 4; length >= 6 && length <= 12) {
    options.company_prefix_length = length;
  }
  // The text in a buffer of its own size, so that a read past its end is caught.
  const std::vector<char> text(data + 1, data + size);
  orvanel_refusal refusal;
  orvanel_epc* epc = orvanel_epc_read(text.data(), text.size(), &options, &refusal);
  if (epc == nullptr) {
    require(refusal.kind >= ORVANEL_UNKNOWN_HEADER && refusal.kind <= ORVANEL_CONFLICTING_ENTRY);
    require(refusal.message[0] != '\0' && std::strlen(refusal.field) < sizeof refusal.field);
    return 0;
  }
  require(refusal.kind == ORVANEL_OK && orvanel_epc_scheme(epc)[0] != '\0');
  for (std::size_t i = 0; i < orvanel_epc_field_count(epc); ++i) {
    require(orvanel_epc_field_name(epc, i) != nullptr &&
            orvanel_epc_field_value(epc, i) != nullptr);
  }
  const std::string hex = written(epc, ORVANEL_FORM_HEX, refusal);
  require(!hex.empty());
  orvanel_read_options same = {orvanel_epc_scheme(epc), -1, -1, nullptr};
  for (int form = ORVANEL_FORM_HEX; form <= ORVANEL_FORM_BARE; ++form) {
    const std::string text = written(epc, form, refusal);
    const bool bitsOrTag = form == ORVANEL_FORM_HEX || form == ORVANEL_FORM_BITS ||
                           form == ORVANEL_FORM_RAW_URI || form == ORVANEL_FORM_TAG_URI;
    if (text.empty() || !bitsOrTag) continue;
    orvanel_epc* back = orvanel_epc_read(text.data(), text.size(), &same, &refusal);
    require(back != nullptr);
    require(written(back, ORVANEL_FORM_HEX, refusal) == hex);
    orvanel_epc_free(back);
  }
  orvanel_epc_free(epc);
  return 0;
}
