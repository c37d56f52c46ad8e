#include <unistd.h>

#include "commands.h"

int main(int argc, char** argv) {
  orvanel::cli::FdInput in(STDIN_FILENO, "standard input");
  orvanel::cli::FdOutput out(STDOUT_FILENO, "standard output");
  orvanel::cli::FdOutput err(STDERR_FILENO, "standard error");
  return orvanel::cli::run(std::vector<std::string>(argv + 1, argv + argc), in, out, err);
}
