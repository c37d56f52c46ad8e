#include "commands.h"

#include <string>

#include "quote.h"
#include "sgtin96.h"
#include "sgtin96_table.h"

namespace orvanel::cli {

using sgtin96::kProgram;
using sgtin96::kVersion;

int run(const std::vector<std::string>& args, Input& in, Output& out, Output& err) {
  Writer writer(out);
  Reporter reporter(kProgram, writer, err);
  const std::string command = args.empty() ? std::string() : args[0];
  const bool known = command == "encode" || command == "decode";
  // Usage errors name the command and point to its help.
  const std::string usageName = std::string(kProgram) + (known ? " " + command : "");
  return guard(kProgram, usageName, writer, reporter, err, [&] {
    if (command == "encode") return sgtin96::encode(args, writer, reporter);
    if (command == "decode") return sgtin96::decode(args, in, writer, reporter);
    if (command == "--help" || command == "-h" || command == "help") {
      writer.append(sgtin96::help(""));
    } else if (command == "--version") {
      writer.append(kVersion);
    } else if (command.empty()) {
      throw Failure{kUsage, "no command given"};
    } else {
      throw Failure{kUsage, (command[0] == '-' ? "unknown option " : "unknown command ") +
                                quoteInput(command)};
    }
    return int{kOk};
  });
}

}  // namespace orvanel::cli
