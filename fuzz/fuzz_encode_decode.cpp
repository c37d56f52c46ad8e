// The sgtin96 command line on fuzzed arguments: whatever encode accepts, it
// prints (exit 0 with nothing printed is a fault), decode accepts all of its
// EPCs, and decode's record of each EPC, in encode's --format, is the one
// encode --long printed for it.
// Any exit status other than 0, 1 and 2 is a fault.
//
// The input is the argument vector of `sgtin96 encode`, one argument a line,
// so that seeds and the dictionary (fuzz_encode_decode.dict) speak the
// command line's own words: options, GTINs, UPC-As, URIs, and the non-ASCII
// characters and broken UTF-8 that a UPC-A or serial may carry. A mutator of
// its own swaps one character for another of a different width in bytes (an
// emoji, a CJK digit, a stray byte), so that a text keeps its length in
// characters while its bytes and UTF-16 units change: the lengths that the
// command line and the window's encoder count differently.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace {

using namespace orvanel::cli;

void require(bool condition) {
  if (!condition) std::abort();
}

struct Result {
  int code;
  std::string out;
};

// Output up to 16 KiB (some 600 EPCs); a batch of more ends as a failed write,
// which keeps every run short.
class BoundedOutput : public StringOutput {
 public:
  void write(std::string_view bytes) override {
    if (text.size() + bytes.size() > (16u << 10)) throw IoError("cannot write: full");
    StringOutput::write(bytes);
  }
};

Result run(const std::vector<std::string>& args, const std::string& input = "") {
  StringInput in(input);
  BoundedOutput out;
  StringOutput err;
  const int code = run(args, in, out, err);
  require(code >= 0 && code <= 2);
  require(code == 0 || !err.text.empty());
  return {code, out.text};
}

constexpr std::size_t kMostArguments = 10;

std::vector<std::string> arguments(std::string_view bytes) {
  std::vector<std::string> args = {"encode"};
  while (!bytes.empty() && args.size() <= kMostArguments) {
    const std::size_t end = bytes.find('\n');
    args.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return args;
}

// Characters of every UTF-8 width, and bytes that begin or continue nothing.
constexpr std::string_view kSwaps[] = {"0",
                                       "7",
                                       " ",
                                       "+",
                                       "$",
                                       "x",
                                       "\xC3\xA9",
                                       "\xD9\xA3",
                                       "\xE4\xB8\xAD",
                                       "\xEF\xBC\x91",
                                       "\xF0\x9F\x98\x80",
                                       "\x80",
                                       "\xC0",
                                       "\xFF",
                                       "\xED\xA0\x80",
                                       "\xF4\x90\x80\x80",
                                       "\xE4\xB8",
                                       "\x00"};

std::size_t characterLength(const std::uint8_t* data, std::size_t size, std::size_t at) {
  const std::uint8_t lead = data[at];
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= size || (data[at + k] & 0xC0) != 0x80) return k;
  }
  return length;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  if (size == 0 || random() % 3 != 0) return LLVMFuzzerMutate(data, size, maxSize);
  // The start of the character at a random byte.
  std::size_t at = random() % size;
  while (at > 0 && (data[at] & 0xC0) == 0x80) --at;
  if (data[at] == '\n') return LLVMFuzzerMutate(data, size, maxSize);
  const std::size_t old = characterLength(data, size, at);
  const std::string_view swap = kSwaps[random() % std::size(kSwaps)];
  if (size - old + swap.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memmove(data + at + swap.size(), data + at + old, size - at - old);
  std::memcpy(data + at, swap.data(), swap.size());
  return size - old + swap.size();
}

namespace {

// The EPCs of encode's output in any format, short or --long, a line each: CSV's header line
// left out, each JSON line's "epc" taken, a record's first column (its EPC), CSV's CR dropped.
std::string epcLines(std::string_view out) {
  std::string lines;
  while (!out.empty()) {
    const std::size_t end = out.find('\n');
    std::string_view line = out.substr(0, end);
    out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line == "epc" || line.starts_with("epc,")) continue;
    if (line.starts_with("{\"epc\":\"")) line = line.substr(8, 24);
    line = line.substr(0, line.find_first_of("\t,"));
    lines.append(line).append("\n");
  }
  return lines;
}

// The --format options among encode's arguments, for decode to write its records alike.
std::vector<std::string> formatOptions(const std::vector<std::string>& args) {
  std::vector<std::string> format;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
    if ((a == "-f" || a == "--format") && i + 1 < args.size()) {
      format = {a, args[i + 1]};
      ++i;
    } else if ((a.starts_with("-f") && a.size() > 2) || a.starts_with("--format=")) {
      format = {a};
    }
  }
  return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> args = arguments({reinterpret_cast<const char*>(bytes), size});
  const Result epcs = run(args);
  if (epcs.code != 0) return 0;
  require(!epcs.out.empty());
  if (epcs.out.starts_with("Usage: ") || epcs.out.starts_with("sgtin96 (Orvanel)")) return 0;

  args.insert(args.begin() + 1, "--long");
  const Result encoded = run(args);
  std::vector<std::string> decode = {"decode"};
  for (std::string& option : formatOptions(args)) decode.push_back(std::move(option));
  const Result decoded = run(decode, epcLines(epcs.out));
  require(decoded.code == 0);
  // Refused only as --long given twice: the arguments asked for it already (-l, -lg ...).
  require(encoded.code == 0 || encoded.code == 2);
  require(decoded.out == (encoded.code == 0 ? encoded.out : epcs.out));
  return 0;
}
