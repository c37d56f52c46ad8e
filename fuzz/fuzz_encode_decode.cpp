// The sgtin96 command line on fuzzed arguments: whatever encode prints,
// decode accepts, and decode's record of each EPC is the one encode --long
// printed for it. Any exit status other than 0, 1 and 2 is a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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

std::string argument(FuzzedDataProvider& data) {
  static const std::vector<std::string> kWords = {"-g",
                                                  "-c",
                                                  "-u",
                                                  "-p",
                                                  "--filter",
                                                  "-n",
                                                  "--",
                                                  "7",
                                                  "6",
                                                  "12",
                                                  "0",
                                                  "1",
                                                  "3",
                                                  "80614141123458",
                                                  "019570997696",
                                                  "288000001",
                                                  "999999999",
                                                  "274877906943",
                                                  "urn:epc:id:sgtin:0614141.812345.6789",
                                                  "urn:epc:tag:sgtin-96:3.0614141.812345.6789",
                                                  "urn:epc:id:sgtin:",
                                                  "urn:epc:tag:sgtin-96:"};
  std::string word = kWords[data.ConsumeIntegralInRange<std::size_t>(0, kWords.size() - 1)];
  if (data.ConsumeBool()) word += data.ConsumeRandomLengthString(16);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<std::string> args = {"encode"};
  const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t i = 0; i < count; ++i) args.push_back(argument(data));
  const Result epcs = run(args);
  if (epcs.code != 0) return 0;

  args.insert(args.begin() + 1, "--long");
  const Result encoded = run(args);
  const Result decoded = run({"decode"}, epcs.out);
  require(decoded.code == 0);
  require(decoded.out == encoded.out);
  return 0;
}
