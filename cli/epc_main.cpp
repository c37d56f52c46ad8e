#include <unistd.h>

#include <algorithm>
#include <thread>

#include "epc.h"

int main(int argc, char** argv) {
  orvanel::cli::FdInput in(STDIN_FILENO, "standard input");
  orvanel::cli::FdOutput out(STDOUT_FILENO, "standard output");
  orvanel::cli::FdOutput err(STDERR_FILENO, "standard error");
  // Lines typed at a terminal are answered one by one; a stream is shared among the cores.
  const unsigned threads =
      isatty(STDIN_FILENO) ? 1 : std::min(std::thread::hardware_concurrency(), 8u);
  return orvanel::cli::runEpc(std::vector<std::string>(argv + 1, argv + argc), in, out, err,
                              threads);
}
