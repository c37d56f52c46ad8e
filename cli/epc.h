// The epc command line: decode, encode and convert EPCs of every scheme of
// GS1's Tag Data Translation in every form, one input per argument or per
// line, and import GS1's company prefix length table (cli/epc_table.h
// declares its commands, options and columns). Streams are passed in so that
// tests can run it in-process.
#pragma once

#include <string>
#include <vector>

#include "common.h"
#include "io.h"

namespace orvanel::cli {

// args excludes the program name. Returns the process exit code. With `threads` above 1,
// lines of `in` are handled by that many threads at once (cli/batches.h), to the same output.
int runEpc(const std::vector<std::string>& args, Input& in, Output& out, Output& err,
           unsigned threads = 1);

}  // namespace orvanel::cli
