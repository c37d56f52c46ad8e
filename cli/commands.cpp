#include "cli/commands.h"

#include <istream>
#include <ostream>
#include <string_view>

#include "codec/convert.h"
#include "codec/decoder.h"
#include "codec/encoder.h"
#include "codec/errors.h"
#include "codec/sgtin96.h"
#include "codec/text.h"

namespace orvanel::cli {
namespace {

constexpr std::string_view kProgram = "sgtin96";

constexpr std::string_view kMainHelp =
    "Usage: sgtin96 COMMAND [OPTIONS] [ARGS]\n"
    "GS1 SGTIN-96 EPCs from UPC-A numbers, and back.\n"
    "\n"
    "Commands:\n"
    "  encode   UPC-A and serial to 24-hex-digit EPCs\n"
    "  decode   EPCs to header, filter, partition, company, item, serial\n"
    "\n"
    "Run 'sgtin96 COMMAND --help' for a command's options.\n"
    "Exit status: 0 success, 1 bad input, 2 wrong usage.\n";

constexpr std::string_view kEncodeHelp =
    "Usage: sgtin96 encode [--partition P] [--count N] [--with-urn] UPC SERIAL\n"
    "Prints the SGTIN-96 EPC (24 upper-case hex digits) for a 12-digit UPC-A\n"
    "and a 9-digit serial, or N EPCs for consecutive serials from SERIAL.\n"
    "The company number is UPC digits 1-6, the item number digits 7-11;\n"
    "header 30, filter 001.\n"
    "\n"
    "  --partition P   partition 0 to 6 (default 5)\n"
    "  --count N       number of consecutive serials (default 1)\n"
    "  --with-urn      append a tab and the URN body company.item.serial\n"
    "  --help          show this help\n";

constexpr std::string_view kDecodeHelp =
    "Usage: sgtin96 decode [EPC...]\n"
    "Prints, for each 24-hex-digit EPC, one line of tab-separated fields:\n"
    "header, filter, partition, company prefix, item reference, serial and\n"
    "URN body. Without EPC arguments, reads one EPC per line from standard input.\n"
    "\n"
    "  --help          show this help\n";

// Long inputs (a pasted file, say) are shortened in messages.
constexpr std::size_t kShownInputLength = 40;

// An error that ends the command with its exit code and message.
struct Failure {
  int code;
  std::string message;
};

std::string quoted(std::u16string_view text) {
  if (text.size() <= kShownInputLength) return "'" + toUtf8(text) + "'";
  return "'" + toUtf8(text.substr(0, kShownInputLength)) + "...' (" +
         std::to_string(text.size()) + " characters)";
}

void requireLength(std::string_view what, std::u16string_view text, std::size_t length) {
  if (text.size() == length) return;
  throw Failure{kBadInput, std::string(what) + " " + quoted(text) + " has " +
                               std::to_string(text.size()) + " characters; it must have " +
                               std::to_string(length)};
}

bool wantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

struct EncodeOptions {
  std::u16string partition = IntToText(sgtin96::kDefaultPartition);
  std::u16string count = u"1";
  bool withUrn = false;
  std::vector<std::u16string> operands;
};

EncodeOptions parseEncode(const std::vector<std::string>& args) {
  EncodeOptions options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() {
      if (i + 1 >= args.size()) throw Failure{kUsage, a + " needs a value"};
      return fromUtf8(args[++i]);
    };
    if (a == "--partition") {
      options.partition = value();
    } else if (a == "--count") {
      options.count = value();
    } else if (a == "--with-urn") {
      options.withUrn = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw Failure{kUsage, "unknown option " + a};
    } else {
      options.operands.push_back(fromUtf8(a));
    }
  }
  if (options.operands.size() != 2) {
    throw Failure{kUsage, "encode takes a UPC and a SERIAL"};
  }
  return options;
}

int encode(const std::vector<std::string>& args, std::ostream& out) {
  const EncodeOptions options = parseEncode(args);
  EncoderState state;
  state.inputs = {options.operands[0], options.operands[1], options.partition,
                  std::u16string(sgtin96::kDefaultHeaderHex),
                  std::u16string(sgtin96::kDefaultFilterBits), options.count};
  requireLength("UPC", state.inputs.upc, 12);
  requireLength("serial", state.inputs.serial, kSerialMaxLength);

  const std::int32_t count = TextToInt(state.inputs.quantity);
  if (count < 1) throw Failure{kBadInput, "count must be at least 1, not " + toUtf8(options.count)};

  std::string buffer;
  const EpcSink print = [&](const std::u16string& epc, const std::u16string& urn) {
    buffer += toUtf8(epc);
    if (options.withUrn) buffer += '\t' + toUtf8(urn);
    buffer += '\n';
    if (buffer.size() > (1 << 16)) {
      out << buffer;
      buffer.clear();
    }
  };
  try {
    GenerateBatch(state, print);
  } catch (...) {
    out << buffer;
    throw;
  }
  out << buffer;
  return kOk;
}

// Decodes one EPC into a tab-separated line; errors name the input.
void decodeOne(std::u16string_view epc, DecoderOutputs& fields, std::string& line) {
  requireLength("EPC", epc, sgtin96::kEpcHexDigits);
  try {
    Decode(epc, fields);
  } catch (const CodecError& e) {
    throw Failure{kBadInput, "EPC " + quoted(epc) + ": " + e.what()};
  }
  for (const std::u16string* field : {&fields.header, &fields.filter, &fields.partition,
                                      &fields.company, &fields.item, &fields.serial}) {
    line += toUtf8(*field);
    line += '\t';
  }
  line += toUtf8(fields.urn);
  line += '\n';
}

int decode(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      throw Failure{kUsage, "unknown option " + args[i]};
    }
  }
  DecoderOutputs fields;
  std::string buffer;
  if (args.size() > 1) {
    for (std::size_t i = 1; i < args.size(); ++i) {
      decodeOne(fromUtf8(args[i]), fields, buffer);
      out << buffer;
      buffer.clear();
    }
    return kOk;
  }

  std::string raw;
  std::size_t lineNumber = 0;
  try {
    while (std::getline(in, raw)) {
      ++lineNumber;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      decodeOne(fromUtf8(raw), fields, buffer);
      if (buffer.size() > (1 << 16)) {
        out << buffer;
        buffer.clear();
      }
    }
  } catch (Failure& failure) {
    out << buffer;
    failure.message = "line " + std::to_string(lineNumber) + ": " + failure.message;
    throw;
  }
  out << buffer;
  return kOk;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const std::string command = args.empty() ? std::string() : args[0];
  try {
    if (command == "encode") {
      if (wantsHelp(args)) return out << kEncodeHelp, kOk;
      return encode(args, out);
    }
    if (command == "decode") {
      if (wantsHelp(args)) return out << kDecodeHelp, kOk;
      return decode(args, in, out);
    }
    if (command == "--help" || command == "-h" || command == "help") {
      return out << kMainHelp, kOk;
    }
    throw Failure{kUsage, command.empty() ? "no command given" : "unknown command " + command};
  } catch (const Failure& failure) {
    out.flush();
    err << kProgram << ": " << failure.message << '\n';
    if (failure.code == kUsage) err << "Try 'sgtin96 --help'.\n";
    return failure.code;
  } catch (const CodecError& e) {
    out.flush();
    err << kProgram << ": " << e.what() << '\n';
    return kBadInput;
  }
}

}  // namespace orvanel::cli
