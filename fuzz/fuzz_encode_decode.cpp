// The sgtin96 command line on fuzzed arguments: whatever encode accepts, it
// prints (exit 0 with nothing printed is a fault), decode accepts all of it,
// and decode's record of each EPC is the one encode --long printed for it.
// Any exit status other than 0, 1 and 2 is a fault.
//
// The input is the argument vector of `sgtin96 encode`, one argument a line,
// so that seeds and the dictionary (fuzz_encode_decode.dict) speak the
// command line's own words: options, GTINs, UPC-As, URIs, and the non-ASCII
// characters and broken UTF-8 that a UPC-A or serial may carry.
#include <cstdint>
#include <cstdlib>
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

// Output up to a megabyte; a batch of more ends as a failed write.
class BoundedOutput : public StringOutput {
 public:
  void write(std::string_view bytes) override {
    if (text.size() + bytes.size() > (1u << 20)) throw IoError("cannot write: full");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> args = arguments({reinterpret_cast<const char*>(bytes), size});
  const Result epcs = run(args);
  if (epcs.code != 0) return 0;
  require(!epcs.out.empty());
  if (epcs.out.starts_with("Usage: ") || epcs.out.starts_with("sgtin96 (Orvanel)")) return 0;

  args.insert(args.begin() + 1, "--long");
  const Result encoded = run(args);
  const Result decoded = run({"decode"}, epcs.out);
  require(decoded.code == 0);
  require(decoded.out == encoded.out);
  return 0;
}
