// The epc command line in-process on fuzzed arguments, one a line, so that the values of its
// options (--dl-stem, --filter, --count, --company-prefix-length, --to, --scheme, --format)
// are as much in the fuzzer's reach as its inputs, long ones too. Any exit status but 0, 1 and 2 is
// a fault, and so is output after a usage error. What it prints is printable ASCII, tabs and line
// ends alone: no accepted input holds other bytes, and no option value reaches the output
// unchecked. decode's TSV record has its nine columns, and its Digital Link, written on the stem
// given, reads back to the AIs of its element string.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/epc.h"
#include "codec/tds/gs1_forms.h"

namespace {

using namespace orvanel::cli;
using namespace orvanel::tds;

void require(bool condition) {
  if (!condition) std::abort();
}

// Output up to 64 KiB; a batch of more ends as a failed write, which keeps every run short.
class BoundedOutput : public StringOutput {
 public:
  void write(std::string_view bytes) override {
    if (text.size() + bytes.size() > (64u << 10)) throw IoError("cannot write: full");
    StringOutput::write(bytes);
  }
};

constexpr std::size_t kMostArguments = 12;
constexpr std::string_view kCommands[] = {"decode", "convert", "encode"};

std::string unescapedTsv(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char c = value[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = line.find(separator);
    parts.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return parts;
    line.remove_prefix(at + 1);
  }
}

AiList sorted(AiList list) {
  std::sort(list.begin(), list.end(),
            [](const AiElement& a, const AiElement& b) { return a.ai < b.ai; });
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("XDG_DATA_HOME", "/nonexistent-orvanel-fuzz", 1);  // no GCP table of the user's
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::string> lines;
  std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
  while (!rest.empty() && lines.size() < kMostArguments) {
    const std::size_t end = rest.find('\n');
    const std::string_view arg = rest.substr(0, end);
    // HEAD "\xFE" N TEXT is HEAD, then TEXT N times over, so that a long value (a stem of
    // 1,000 bytes) is as near to hand as a short one.
    const std::size_t mark = arg.find('\xFE');
    std::string expanded(arg.substr(0, mark));
    if (mark != std::string_view::npos && mark + 1 < arg.size()) {
      for (unsigned n = static_cast<unsigned char>(arg[mark + 1]); n > 0; --n) {
        expanded += arg.substr(mark + 2);
      }
    }
    lines.push_back(std::move(expanded));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // The first byte: the command, and from its bit 2 up a stem, a host of that many times 16
  // letters and the first line as its path (valid or not), so that stems of every length are
  // near to hand; the lines are the other arguments.
  std::vector<std::string> args = {std::string(kCommands[bytes[0] % 3])};
  std::size_t first = 0;
  if (const unsigned hostLetters = (bytes[0] >> 2) * 16u; hostLetters > 0) {
    args.push_back("--dl-stem");
    args.push_back("https://" + std::string(hostLetters, 'h') + (lines.empty() ? "" : lines[0]));
    first = 1;
  }
  args.insert(args.end(), lines.begin() + std::ptrdiff_t(std::min(first, lines.size())),
              lines.end());
  StringInput in("");
  BoundedOutput out;
  StringOutput err;
  const int code = runEpc(args, in, out, err);
  require(code >= 0 && code <= 2);
  require(code == 0 || !err.text.empty());
  if (code == 2) require(out.text.empty());
  for (char c : out.text) {
    require((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r');
  }
  // decode in TSV, but for its help and version.
  const bool plainDecode = args[0] == "decode" && !out.text.starts_with("Usage: ") &&
                           !out.text.starts_with("epc (Orvanel)") &&
                           std::none_of(args.begin(), args.end(), [](const std::string& a) {
                             return a.starts_with("-f") || a.starts_with("--f");
                           });
  if (!plainDecode || out.text.empty()) return 0;
  const std::string_view records = std::string_view(out.text).substr(0, out.text.size() - 1);
  for (std::string_view line : split(records, '\n')) {
    const auto columns = split(line, '\t');
    require(columns.size() == 9);
    if (columns[7].empty()) continue;
    const auto elements = parseElementString(unescapedTsv(columns[6]));
    const auto link = parseDigitalLink(unescapedTsv(columns[7]));
    require(elements && link && sorted(*elements) == sorted(*link));
  }
  return 0;
}
