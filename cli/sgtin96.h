// The two commands of sgtin96, each in a file of its own (sgtin96_decode.cpp,
// sgtin96_encode.cpp), that run() in commands.cpp dispatches to. Each takes
// its arguments with args[0] the command's name and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "common.h"
#include "io.h"

namespace orvanel::cli::sgtin96 {

int decode(const std::vector<std::string>& args, Input& in, Writer& out, Reporter& reporter);
int encode(const std::vector<std::string>& args, Writer& out, Reporter& reporter);

}  // namespace orvanel::cli::sgtin96
