// The yardstick for sgtin96's throughput: the least a program can do to print
// the same bytes, with no options, checks or messages. Reads and writes in
// 64 KiB blocks; assumes well-formed input (24 hex digits and LF per line,
// SGTIN-96 EPCs that TDS allows).
//   byte_loop decode < epcs.txt          as: sgtin96 decode
//   byte_loop encode F P C I S N         as: sgtin96 encode --filter F ... --count N
//                                        (the EPCs for serials S to S + N - 1)
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned kCompanyBits[] = {40, 37, 34, 30, 27, 24, 20};
constexpr unsigned kCompanyDigits[] = {12, 11, 10, 9, 8, 7, 6};
constexpr char kHex[] = "0123456789ABCDEF";

char outBlock[1 << 16];
std::size_t outUsed = 0;

void flush() {
  for (std::size_t done = 0; done < outUsed;) {
    const ssize_t n = write(1, outBlock + done, outUsed - done);
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
  outUsed = 0;
}

char* room(std::size_t size) {
  if (outUsed + size > sizeof outBlock) flush();
  return outBlock + outUsed;
}

char* decimal(std::uint64_t v, char* p) {
  char digits[20];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

char* padded(std::uint64_t v, unsigned width, char* p) {
  for (unsigned i = width; i > 0; --i, v /= 10) p[i - 1] = static_cast<char>('0' + v % 10);
  return p + width;
}

char* text(const char* s, char* p) {
  const std::size_t n = std::strlen(s);
  std::memcpy(p, s, n);
  return p + n;
}

unsigned hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

void decodeLine(const char* epc) {
  std::uint64_t high = 0, low = 0;
  for (int i = 0; i < 16; ++i) high = high << 4 | hexValue(epc[i]);
  for (int i = 16; i < 24; ++i) low = low << 4 | hexValue(epc[i]);
  const unsigned filter = (high >> 53) & 7, partition = (high >> 50) & 7;
  const unsigned itemBits = 44 - kCompanyBits[partition];
  const unsigned l = kCompanyDigits[partition], k = 13 - l;
  const std::uint64_t companyItem = (high >> 6) & ((std::uint64_t{1} << 44) - 1);
  const std::uint64_t company = companyItem >> itemBits;
  const std::uint64_t item = companyItem & ((std::uint64_t{1} << itemBits) - 1);
  const std::uint64_t serial = (high & 63) << 32 | low;

  char c[12], it[13], gtin[14];
  padded(company, l, c);
  padded(item, k, it);
  gtin[0] = it[0];
  std::memcpy(gtin + 1, c, l);
  std::memcpy(gtin + 1 + l, it + 1, k - 1);
  unsigned sum = 0;
  for (int i = 0; i < 13; ++i) sum += (i % 2 ? 1 : 3) * static_cast<unsigned>(gtin[i] - '0');
  gtin[13] = static_cast<char>('0' + (10 - sum % 10) % 10);

  char* p = room(256);
  char* const start = p;
  std::memcpy(p, epc, 24);
  p += 24;
  p = text("\t30\t", p);
  *p++ = static_cast<char>('0' + filter);
  *p++ = '\t';
  *p++ = static_cast<char>('0' + partition);
  *p++ = '\t';
  std::memcpy(p, c, l), p += l, *p++ = '\t';
  std::memcpy(p, it, k), p += k, *p++ = '\t';
  p = decimal(serial, p);
  p = text("\turn:epc:id:sgtin:", p);
  std::memcpy(p, c, l), p += l, *p++ = '.';
  std::memcpy(p, it, k), p += k, *p++ = '.';
  p = decimal(serial, p);
  p = text("\turn:epc:tag:sgtin-96:", p);
  *p++ = static_cast<char>('0' + filter);
  *p++ = '.';
  std::memcpy(p, c, l), p += l, *p++ = '.';
  std::memcpy(p, it, k), p += k, *p++ = '.';
  p = decimal(serial, p);
  *p++ = '\t';
  std::memcpy(p, gtin, 14), p += 14, *p++ = '\t';
  p = decimal(company, p), *p++ = '.';
  p = decimal(item, p), *p++ = '.';
  p = decimal(serial, p), *p++ = '\n';
  outUsed += static_cast<std::size_t>(p - start);
}

int decodeAll() {
  static char in[1 << 16];
  std::size_t kept = 0;
  for (;;) {
    const ssize_t n = read(0, in + kept, sizeof in - kept);
    if (n <= 0) break;
    const std::size_t end = kept + static_cast<std::size_t>(n);
    std::size_t at = 0;
    for (; at + 25 <= end; at += 25) decodeLine(in + at);
    kept = end - at;
    std::memmove(in, in + at, kept);
  }
  flush();
  return 0;
}

int encodeAll(char** argv) {
  const std::uint64_t filter = std::strtoull(argv[0], nullptr, 10);
  const std::uint64_t partition = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t company = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t item = std::strtoull(argv[3], nullptr, 10);
  std::uint64_t serial = std::strtoull(argv[4], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[5], nullptr, 10);
  const unsigned itemBits = 44 - kCompanyBits[partition];
  const std::uint64_t top = std::uint64_t{0x30} << 56 | filter << 53 | partition << 50 |
                            (company << itemBits | item) << 6;
  for (std::uint64_t i = 0; i < count; ++i, ++serial) {
    std::uint64_t high = top | serial >> 32;
    std::uint32_t low = static_cast<std::uint32_t>(serial);
    char* p = room(25);
    for (int d = 15; d >= 0; --d, high >>= 4) p[d] = kHex[high & 15];
    for (int d = 23; d >= 16; --d, low >>= 4) p[d] = kHex[low & 15];
    p[24] = '\n';
    outUsed += 25;
  }
  flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "decode") return decodeAll();
  if (argc == 8 && std::string(argv[1]) == "encode") return encodeAll(argv + 2);
  const char usage[] = "usage: byte_loop decode | byte_loop encode F P C I S N\n";
  return write(2, usage, sizeof usage - 1) < 0 ? 2 : 2;
}
