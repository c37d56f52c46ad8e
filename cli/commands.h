// The sgtin96 command line over the codec: "encode" turns a UPC-A and a
// serial into EPCs, "decode" splits EPCs into their fields. Streams are passed
// in so that tests can run a command in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvanel::cli {

enum ExitCode { kOk = 0, kBadInput = 1, kUsage = 2 };

// args excludes the program name. Returns the process exit code.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace orvanel::cli
