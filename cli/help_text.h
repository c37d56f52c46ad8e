// The help texts of the command lines laid out from their tables: prose
// wrapped to a width, a name beside its help, and a program's own help that
// lists its commands.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace orvanel::cli::help {

// A name and what it is: a command, an argument, a column.
struct Entry {
  std::string_view name;
  std::string_view help;
};

// `text` wrapped to `width` columns, every line but the first indented by
// `indent`; the first goes on from a line already `first` long. A blank line
// parts paragraphs; a paragraph that holds line breaks of its own was wrapped
// by hand and keeps its lines.
std::string wrap(std::string_view text, std::size_t width, std::size_t indent = 0,
                 std::size_t first = 0);

// "  NAME", then its help from `column` on.
std::string row(std::string_view name, std::string_view help, std::size_t column,
                std::size_t width);

// An option as a help lists it: "-f, --format FORMAT", or "    --raw".
std::string optionName(char shortName, std::string_view longName, std::string_view value);

// A program's help: its usage, what it does, its commands with their
// summaries, its own two options, its exit status and, when given, examples.
std::string program(std::string_view name, std::string_view operands, std::string_view about,
                    std::span<const Entry> commands, std::string_view exit,
                    std::string_view examples, std::size_t width);

}  // namespace orvanel::cli::help
