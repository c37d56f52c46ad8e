// UTF-16 text as the window's codec handles it, and the two bridges to UTF-8 used by exception
// messages, JSON escapes and the command line; and the codec's byte helpers for short ASCII texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvanel {

// Lone surrogates become U+FFFD so that any UTF-16 text yields valid UTF-8.
std::string toUtf8(std::u16string_view text);

// Malformed byte sequences become U+FFFD, one per offending byte.
std::u16string fromUtf8(std::string_view bytes);

// Whether two texts are the same but for the case of ASCII letters (names of
// schemes, URI schemes); no other byte matches another.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `text` copied to `out`; returns the end. The pieces of an EPC's forms are short, and for
// them a call to memcpy costs more than the copy: up to 32 bytes are moved as two loads and
// two stores that overlap, of the widest size that fits.
[[gnu::always_inline]] inline char* copyShort(std::string_view text, char* out) noexcept {
  const std::size_t n = text.size();
  const char* p = text.data();
  auto two = [&]<std::size_t W>() {
    char head[W], tail[W];
    std::memcpy(head, p, W);
    std::memcpy(tail, p + n - W, W);
    std::memcpy(out, head, W);
    std::memcpy(out + n - W, tail, W);
  };
  if (n > 32) {
    std::memcpy(out, p, n);
  } else if (n >= 16) {
    two.template operator()<16>();
  } else if (n >= 8) {
    two.template operator()<8>();
  } else if (n >= 4) {
    two.template operator()<4>();
  } else if (n > 0) {
    out[0] = p[0];
    out[n / 2] = p[n / 2];
    out[n - 1] = p[n - 1];
  }
  return out + n;
}

}  // namespace orvanel
