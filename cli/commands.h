// The sgtin96 command line: "encode" makes SGTIN-96 EPCs from GS1 inputs (a
// GTIN, a pure identity or tag URI) or from a UPC-A as the window does;
// "decode" checks EPCs against the GS1 Tag Data Standard and prints their
// fields and standard forms. Streams are passed in so that tests can run a
// command in-process.
#pragma once

#include <string>
#include <vector>

#include "common.h"
#include "io.h"

namespace orvanel::cli {

// args excludes the program name. Returns the process exit code.
int run(const std::vector<std::string>& args, Input& in, Output& out, Output& err);

}  // namespace orvanel::cli
