// What the codec's stored forms (the GCP table's, the MDID list's) are written with: integers
// little-endian in a given number of bytes, and the FNV-1a 64 checksum of their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanel::tds::stored {

inline void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller has checked that the bytes are there.
inline std::uint64_t get(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  // Unrolled: left a loop, its few steps for each of Deserialise's million nodes ran a few per
  // cent slower or faster with where the compiler happened to place them.
#pragma GCC unroll 8
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t(static_cast<unsigned char>(in[at + std::size_t(i)])) << (8 * i);
  }
  return value;
}

inline std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace orvanel::tds::stored
