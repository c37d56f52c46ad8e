#include "epc_table.h"

#include <algorithm>

#include <orvanel/epc.hpp>
#include "help_text.h"

namespace orvanel::cli::epc {
namespace {

// Only wrap() looks at this. Text that does not pass through it, such as kExamples, has to be kept
// narrow by hand.
constexpr std::size_t kWidth = 78;

constexpr std::string_view kAbout =
    "Reads and writes the Electronic Product Codes (EPCs) of RFID tags in every scheme of "
    "GS1's Tag Data Translation: the numbered schemes (SGTIN-96 ... ITIP-212) and the '+' "
    "schemes of the Tag Data Standard 2.x, and the '++' schemes of TDS 2.3, which carry a Digital "
    "Link hostname of their own; and reads the TID banks of their chips. Options go "
    "before or after the inputs, '--' ends them, results go to standard output and problems to "
    "standard error.";

constexpr std::string_view kInputs =
    "An INPUT is told apart by how it starts: hex of any scheme's length (zero-padded up to "
    "whole 16-bit words or not), bits (0 and 1 only), a pure identity, tag or raw URI "
    "(urn:epc:id:, urn:epc:tag:, urn:epc:raw:), a GS1 element string ('(01)...'), a GS1 "
    "Digital Link of any host (http:// or https://), GS1 AI JSON ('{...}') or a bare identifier "
    "('gtin=...;serial=...'). A form that names no scheme (element string, Digital Link, "
    "AI JSON, bare identifier, pure identity URI) makes the first scheme of its GS1 key that "
    "the value fits, numbered before '+', unless --scheme names one.";

constexpr std::string_view kExit =
    "Exit status: 0 when all went well; 1 when some input was refused or a read or write "
    "failed; 2 when the command line itself was wrong (an unknown command or option, an "
    "option given twice, a missing or empty value, an option value out of its range), and "
    "then nothing is printed.";

constexpr std::string_view kExamples =
    "  epc decode < tags.log\n"
    "  epc convert --to digital-link 3074257BF7194E4000001A85\n"
    "  epc gcp import gcpprefixformatlist.xml\n"
    "  epc tid E28011052000550121280898\n"
    "  epc encode --scheme SSCC-96 --count 3 '(00)106141411234567897'\n";

std::string wrap(std::string_view text, std::size_t indent = 0) {
  return help::wrap(text, kWidth, indent);
}

std::string optionName(const OptionSpec& o) {
  return help::optionName(o.shortName, o.longName, o.value);
}

std::string schemeList() {
  std::string names;
  for (const SchemeInfo& s : schemes()) names += std::string(s.name) + " ";
  names.pop_back();
  return names;
}

std::string formList() {
  std::string names;
  for (std::string_view f : kFormNames) names += std::string(f) + " ";
  names.pop_back();
  return names;
}

// Lists the options that apply to at least one command in the mask, each short name before its
// long one: kGcp gives "-h --help --version".
std::string longOptions(unsigned commands) {
  std::string names;
  for (const OptionSpec& o : kOptions) {
    if (!(o.commands & commands)) continue;
    if (o.shortName) names += std::string("-") + o.shortName + " ";
    names += "--" + std::string(o.longName) + " ";
  }
  // The string is never empty here for a real command, because --help and --version carry every
  // command's bit.
  names.pop_back();
  return names;
}

// Quotes a text for roff: a leading dot or quote and every backslash and
// hyphen escaped.
std::string roff(std::string_view text) {
  // Only the start of the whole text is guarded against being read as a request. A later line must
  // therefore not begin with a dot or quote; those of kExamples begin with spaces.
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      // \e prints a backslash, so the \t in --format's help is written \et and not taken as a roff
      // escape.
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::string help(std::string_view command) {
  const auto spec = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const CommandSpec& c) { return c.name == command; });
  std::string out;
  if (spec == kCommands.end()) {
    std::array<help::Entry, kCommands.size()> commands{};
    std::transform(kCommands.begin(), kCommands.end(), commands.begin(), [](const CommandSpec& c) {
      return help::Entry{c.name, c.summary};
    });
    return help::program("epc", "[INPUT...]", kAbout, commands, kExit, kExamples, kWidth);
  }
  const auto mask = unsigned(1u << (spec - kCommands.begin()));
  out = "Usage: epc " + std::string(spec->name) + " " + std::string(spec->usage) + "\n" +
        wrap(spec->text);
  if (mask != kGcp && mask != kTid) {
    out += '\n';  // not "\n" + ...: GCC 12 -O3 warns of an overlap it cannot have
    out += wrap(kInputs);
  }
  out += "\nOptions:\n";
  for (const OptionSpec& o : kOptions) {
    if (!(o.commands & mask)) continue;
    out += help::row(optionName(o), o.help, 33, kWidth);
  }
  if (mask & (kDecode | kEncode | kConvert)) {
    out += "\nColumns (decode, and --long), in this order:\n";
    for (const ColumnSpec& c : kColumns) {
      out += help::row(c.name, c.help, 21, kWidth);
    }
    out += "\nSchemes:\n";
    out += wrap(schemeList(), 2);
    out += "\nForms:\n";
    out += wrap(formList(), 2);
  }
  if (mask == kTid) {
    out += "\nColumns, in this order:\n";
    for (const ColumnSpec& c : kTidColumns) out += help::row(c.name, c.help, 27, kWidth);
  }
  out += '\n';
  out += wrap(kExit);
  return out;
}

std::string manPage(std::string_view version, std::string_view date) {
  std::string out = ".TH EPC 1 \"" + std::string(date) + "\" \"Orvanel " + std::string(version) +
                    "\" \"User Commands\"\n.SH NAME\nepc \\- read and write the EPCs of RFID "
                    "tags in every GS1 scheme and form\n.SH SYNOPSIS\n";
  for (const CommandSpec& c : kCommands) {
    out += ".B epc " + std::string(c.name) + "\n" + roff(c.usage) + "\n.br\n";
  }
  out += ".SH DESCRIPTION\n" + roff(kAbout) + "\n.PP\n" + roff(kInputs) + "\n.SH COMMANDS\n";
  for (const CommandSpec& c : kCommands) {
    out += ".TP\n.B " + std::string(c.name) + "\n" + roff(c.text) + "\n";
  }
  out += ".SH OPTIONS\n";
  for (const OptionSpec& o : kOptions) {
    std::string commands;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
      if (o.commands & (1u << i))
        commands += (commands.empty() ? "" : ", ") + std::string(kCommands[i].name);
    }
    out += ".TP\n.BR " + roff(optionName(o)) + "\n" + roff(o.help) + " (" + commands + ")\n";
  }
  out += ".SH COLUMNS\n";
  for (const ColumnSpec& c : kColumns)
    out += ".TP\n.B " + roff(c.name) + "\n" + roff(c.help) + "\n";
  out += ".SH TID COLUMNS\n";
  for (const ColumnSpec& c : kTidColumns)
    out += ".TP\n.B " + roff(c.name) + "\n" + roff(c.help) + "\n";
  out += ".SH SCHEMES\n" + roff(schemeList()) + "\n.SH FORMS\n" + roff(formList()) +
         "\n.SH FILES\n.TP\n.I $XDG_DATA_HOME/orvanel/gcp\\-prefixes.bin\nThe imported GS1 Company "
         "Prefix length table (else under\n.IR ~/.local/share/orvanel/ ).\n.TP\n"
         ".I $XDG_DATA_HOME/orvanel/mdid\\-list.bin\nThe imported MDID list of GS1 (else under\n"
         ".IR ~/.local/share/orvanel/ ).\n.SH EXIT STATUS\n" +
         roff(kExit) + "\n.SH EXAMPLES\n.nf\n" + roff(kExamples) +
         ".fi\n.SH SEE ALSO\n.BR sgtin96 (1),\n.BR orvanel (1)\n";
  return out;
}

std::string bashCompletion() {
  std::string commands;
  for (const CommandSpec& c : kCommands) commands += std::string(c.name) + " ";
  commands.pop_back();
  std::string valueCases;
  for (const OptionSpec& o : kOptions) {
    if (o.values == Values::None || o.values == Values::Number) continue;
    std::string words = o.values == Values::Scheme   ? schemeList()
                        : o.values == Values::Form   ? formList()
                        : o.values == Values::Format ? "tsv csv json"
                                                     : "";
    std::string names = "--" + std::string(o.longName);
    if (o.shortName) names = std::string("-") + o.shortName + "|" + names;
    valueCases += "    " + names + ")\n";
    valueCases +=
        o.values == Values::File || o.values == Values::Url
            ? "      return ;;\n"
            : "      COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\")); return ;;\n";
  }
  std::string out =
      "# bash completion for epc(1)                              -*- shell-script -*-\n"
      "_epc() {\n"
      "  local cur prev command i\n"
      "  COMPREPLY=()\n"
      "  cur=${COMP_WORDS[COMP_CWORD]}\n"
      "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  command=\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac\n"
      "  done\n"
      "  case $prev in\n" +
      valueCases +
      "  esac\n"
      "  case $command in\n"
      "    '')\n"
      "      COMPREPLY=($(compgen -W \"" +
      commands + " --help --version\" -- \"$cur\")) ;;\n";
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    const std::string name(kCommands[i].name);
    if (name == "gcp" || name == "tid") {
      out += "    " + name +
             ")\n      if [[ $prev == import ]]; then compopt -o default; COMPREPLY=(); "
             "else COMPREPLY=($(compgen -W \"" +
             (name == "gcp" ? "import show " : "import ") + longOptions(1u << i) +
             "\" -- \"$cur\")); fi ;;\n";
      continue;
    }
    out += "    " + name + ")\n      COMPREPLY=($(compgen -W \"" + longOptions(1u << i) +
           "\" -- \"$cur\")) ;;\n";
  }
  out += "  esac\n}\ncomplete -F _epc epc\n";
  return out;
}

std::string zshCompletion() {
  std::string out =
      "#compdef epc\n"
      "# zsh completion for epc(1)\n"
      "_epc() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CommandSpec& c : kCommands) {
    std::string summary(c.summary);
    std::replace(summary.begin(), summary.end(), '\'', ' ');  // inside single quotes
    out += "    '" + std::string(c.name) + ":" + summary + "'\n";
  }
  out +=
      "  )\n"
      "  if (( CURRENT == 2 )); then\n"
      "    _describe -t commands 'epc command' commands\n"
      "    return\n"
      "  fi\n"
      "  local -a args\n"
      "  case $words[2] in\n";
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    out += "    " + std::string(kCommands[i].name) + ")\n      args=(\n";
    for (const OptionSpec& o : kOptions) {
      if (!(o.commands & (1u << i))) continue;
      std::string help(o.help.substr(0, o.help.find_first_of(",:(")));
      std::replace(help.begin(), help.end(), '\'', ' ');
      std::replace(help.begin(), help.end(), '[', '(');
      std::replace(help.begin(), help.end(), ']', ')');
      // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on a chain of +.
      std::string action;
      if (!o.value.empty()) {
        action.append(":").append(o.value).append(":");
        if (o.values == Values::Scheme) {
          action.append("(").append(schemeList()).append(")");
        } else if (o.values == Values::Form) {
          action.append("(").append(formList()).append(")");
        } else if (o.values == Values::Format) {
          action.append("(tsv csv json)");
        } else if (o.values == Values::File) {
          action.append("_files");
        } else {
          action.append(" ");
        }
      }
      const std::string longName = "--" + std::string(o.longName);
      if (o.shortName) {
        out += "        '(-" + std::string(1, o.shortName) + " " + longName + ")'{-" +
               std::string(1, o.shortName) + "," + longName + "}'[" + help + "]" + action + "'\n";
      } else {
        out += "        '" + longName + "[" + help + "]" + action + "'\n";
      }
    }
    out += kCommands[i].name == "gcp"
               ? "        '1:action:(import show)'\n        '2:file:_files'\n"
           : kCommands[i].name == "tid"
               ? "        '1:TID, or import:(import)'\n        '2:file:_files'\n"
               : "        '*:input: '\n";
    out += "      ) ;;\n";
  }
  out +=
      "  esac\n"
      "  shift words\n"
      "  (( CURRENT-- ))\n"
      "  _arguments -s $args\n"
      "}\n"
      "_epc \"$@\"\n";
  return out;
}

}  // namespace orvanel::cli::epc
