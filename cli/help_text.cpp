#include "help_text.h"

#include <algorithm>

namespace orvanel::cli::help {
namespace {

std::string wrapParagraph(std::string_view text, std::size_t width, std::size_t indent,
                          std::size_t first) {
  std::string out, line(first < indent ? indent - first : 0, ' ');
  if (text.find('\n') != std::string_view::npos) {
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
      out += line + std::string(text.substr(0, end)) + "\n";
      line.assign(indent, ' ');
      text.remove_prefix(end + 1);
    }
    return out + line + std::string(text) + "\n";
  }
  std::size_t used = std::max(first, indent);
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    if (used + word.size() > width && used > indent) {
      out += line + "\n";
      line.assign(indent, ' ');
      used = indent;
    } else if (used > indent || (used == indent && !line.empty() && line.back() != ' ')) {
      line += ' ';
      ++used;
    }
    line += word;
    used += word.size();
  }
  return out + line + "\n";
}

}  // namespace

std::string wrap(std::string_view text, std::size_t width, std::size_t indent, std::size_t first) {
  constexpr std::string_view kParagraphs = "\n\n";
  std::string out;
  for (std::size_t end; (end = text.find(kParagraphs)) != std::string_view::npos;) {
    out += wrapParagraph(text.substr(0, end), width, indent, first) + "\n";
    text.remove_prefix(end + kParagraphs.size());
    first = 0;
  }
  return out + wrapParagraph(text, width, indent, first);
}

std::string row(std::string_view name, std::string_view help, std::size_t column,
                std::size_t width) {
  const std::string start = "  " + std::string(name);
  return start + wrap(help, width, column, start.size());
}

std::string optionName(char shortName, std::string_view longName, std::string_view value) {
  // Appended piece by piece: GCC 12 at -O3 warns of overlaps that string + string cannot have.
  std::string name = "    ";
  if (shortName) {
    name[0] = '-';
    name[1] = shortName;
    name[2] = ',';
  }
  name += "--";
  name += longName;
  if (!value.empty()) {
    name += ' ';
    name += value;
  }
  return name;
}

std::string program(std::string_view name, std::string_view operands, std::string_view about,
                    std::span<const Entry> commands, std::string_view exit,
                    std::string_view examples, std::size_t width) {
  const std::string program(name);
  std::size_t longest = 0;
  for (const Entry& c : commands) longest = std::max(longest, c.name.size());
  std::string list;
  for (const Entry& c : commands) list += row(c.name, c.help, 2 + longest + 3, width);
  std::string out =
      "Usage: " + program + " COMMAND [OPTIONS] " + std::string(operands) + "\n" +
      wrap(about, width) + "\nCommands:\n" + list + "\nOptions:\n" +
      row("-h, --help", "show this help; '" + program + " COMMAND --help' shows a command's help",
          17, width) +
      row("    --version", "show the version", 17, width) + "\n" + wrap(exit, width);
  if (!examples.empty()) out += "\nExamples:\n" + std::string(examples);
  return out;
}

}  // namespace orvanel::cli::help
