#!/usr/bin/env python3
"""Write the codec's EPC scheme tables from GS1's Tag Data Translation (TDT) 2.2 artefacts.

Usage: gen_tdt.py ARTEFACT_DIR OUTPUT_HEADER

Reads the JSON definition of every EPC scheme whose name ends in a number or "-var" and writes one
C++ header of constexpr tables (types in codec/tds/scheme.h): per scheme its header, bit length and
value fields; per level (binary, tag URI, pure identity URI, bare identifier, GS1 AI JSON) the
options with their grammar as tokens (literal text or a field with its bit length, encoding, digit
count, range and character set) and the level's rules (SUBSTR, CONCAT, GS1CHECKSUM, URNENCODE,
URNDECODE) as operations on numbered slots. The run-time codec walks these tables; it never sees
JSON or a regular expression.

Where the TDT artefacts and the Tag Data Standard (TDS 1.13) differ, the standard wins; each such
change is made in patch_*() below and says why.
"""

import json
import pathlib
import re
import sys

from tdt_charsets import class_chars

LEVELS = ["BINARY", "TAG_ENCODING", "PURE_IDENTITY", "BARE_IDENTIFIER", "GS1_AI_JSON"]
LEVEL_ENUM = {"BINARY": "Binary", "TAG_ENCODING": "TagUri", "PURE_IDENTITY": "PureUri",
              "BARE_IDENTIFIER": "Bare", "TEI": "Bare", "GS1_AI_JSON": "AiJson"}
OPS = {"SUBSTR": "Substr", "CONCAT": "Concat", "GS1CHECKSUM": "Checksum",
       "URNENCODE": "UrnEncode", "URNDECODE": "UrnDecode"}
U64_MAX = 2**64 - 1


def scheme_files(directory):
    names = json.loads((directory / "manifest.json").read_text())["definitionFiles"]
    out = []
    for entry in names:
        name = entry if isinstance(entry, str) else entry.get("file", entry.get("name"))
        stem = pathlib.Path(name).stem
        if re.search(r"-(\d+|var)$", stem):
            out.append(directory / (stem + ".json"))
    return out


# ---- character sets: a regular-expression class in the artefacts, a 128-bit mask here ----

def parse_charset(expr):
    """(plain characters, escaped characters, a '#' first) of a TDT characterSet."""
    expr = expr.rstrip("*+").replace("]]", "]")  # ADI-var writes one class as [A-Z0-9/#-]]*
    hash_first = expr.startswith("#")
    if hash_first:
        expr = expr[1:]
    if expr.startswith("(?:"):
        parts = expr[3:-1].split("|")
        plain = class_chars(parts[0][1:-1])
        escaped = {chr(int(p[1:], 16)) for p in parts[1:]}
        return plain, escaped, hash_first
    return class_chars(expr[1:-1]), set(), hash_first


class Charsets:
    def __init__(self):
        self.index = {}

    def id(self, expr):
        if expr not in self.index:
            self.index[expr] = len(self.index)
        return self.index[expr]

    def emit(self):
        lines = ["inline constexpr Charset kCharsets[] = {"]
        for expr, _ in sorted(self.index.items(), key=lambda kv: kv[1]):
            plain, escaped, hash_first = parse_charset(expr)
            mask = sum(1 << ord(c) for c in plain)
            emask = sum(1 << ord(c) for c in escaped)
            lines.append(f"    {{{cpp_str(expr)}, 0x{mask & U64_MAX:016X}u, 0x{mask >> 64:016X}u, "
                         f"0x{emask & U64_MAX:016X}u, 0x{emask >> 64:016X}u, "
                         f"{'true' if hash_first else 'false'}}},")
        lines.append("};")
        return "\n".join(lines)


def cpp_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


# ---- grammars and patterns ----

def grammar_tokens(grammar):
    """'urn:epc:id:sgtin:' gs1companyprefix '.' itemref -> [('lit', ...), ('field', name), ...]"""
    tokens = []
    for m in re.finditer(r"'([^']*)'|(\S+)", grammar):
        if m.group(2) is not None:
            tokens.append(("field", m.group(2)))
        elif m.group(1):
            tokens.append(("lit", m.group(1)))
    return tokens


def pattern_tokens(pattern):
    """A text level's pattern, ^literal(group)literal(group)...$, as literals and the length range of
    each capturing group; the groups take the option's fields in order."""
    p = pattern.lstrip("^").rstrip("$")
    tokens, lit, i = [], "", 0
    while i < len(p):
        c = p[i]
        if c == "\\":
            lit += p[i + 1]
            i += 2
        elif c == "[":
            # A class outside any group: GRAI-170's check digit, read into "checkdigit"
            j = p.index("]", i)
            if lit:
                tokens.append(("lit", lit))
                lit = ""
            tokens.append(("class", p[i:j + 1]))
            i = j + 1
        elif c == "(":
            depth, j = 1, i + 1
            while depth:
                if p[j] == "\\":
                    j += 2
                    continue
                depth += {"(": 1, ")": -1}.get(p[j], 0)
                j += 1
            body = p[i + 1:j - 1]
            if body.startswith("?:"):
                # (?:;serial=(...))? of a bare identifier: written always, so read as required
                inner = pattern_tokens(body[2:])
                if inner and inner[0][0] == "lit":
                    lit += inner.pop(0)[1]
                if inner:
                    tokens.append(("lit", lit)) if lit else None
                    lit = ""
                    tokens.extend(inner[:-1])
                    if inner[-1][0] == "lit":
                        lit = inner[-1][1]
                    else:
                        tokens.append(inner[-1])
                i = j + (1 if p[j:j + 1] == "?" else 0)
                continue
            if lit:
                tokens.append(("lit", lit))
                lit = ""
            tokens.append(("group", group_lengths(body)))
            i = j
        else:
            lit += c
            i += 1
    if lit:
        tokens.append(("lit", lit))
    return tokens


def group_lengths(body):
    if body == "":
        return (0, 0)
    extra = 1 if body.startswith("%23") or body.startswith("[#]") else 0
    lead = re.match(r"\[[^\]]*\]\{(\d+)\}(.+)$", body)
    if lead:  # CPI-var's bare identifier: ([0-9]{12}[A-Z0-9/#-]{1,18})
        lo, hi = group_lengths(lead.group(2))
        return (lo + int(lead.group(1)), hi + int(lead.group(1)))
    m = re.search(r"\{(\d+)(?:,(\d+))?\}$", body)
    if m:
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        return (lo + extra, hi + extra)
    if body.endswith("+"):
        return (1 + extra, 255)
    return (0, 255)


# ---- the standard over the artefacts ----

def patch(name, levels):
    binary = levels["BINARY"]
    if name == "GDTI-113":
        # TDS 1.13 section 14.3.6 and the GDTI-113 coding table: the serial is a Numeric String
        # (leading zeros kept by a prepended "1"); the artefact encodes it as a plain integer.
        for option in binary["option"]:
            for f in option["field"]:
                if f["name"] == "serial":
                    f["name"] = "prependedserial"
                    f["decimalMinimum"] = "10"
                    f["decimalMaximum"] = "199999999999999999"
            option["grammar"] = option["grammar"].replace(" serial", " prependedserial")
        binary["rule"] = [
            {"type": "EXTRACT", "newFieldName": "serial", "function": "SUBSTR(prependedserial,1)",
             "characterSet": "[0-9]*"},
            {"type": "FORMAT", "newFieldName": "prependedserial", "function": "CONCAT('1',serial)",
             "characterSet": "[0-9]*"}]
        for level in ("TAG_ENCODING", "PURE_IDENTITY", "BARE_IDENTIFIER", "GS1_AI_JSON"):
            for option in levels.get(level, {"option": []})["option"]:
                for f in option["field"]:
                    if f["name"] == "serial":
                        f.pop("decimalMinimum", None)
                        f.pop("decimalMaximum", None)
    if name.startswith("CPI-"):
        # The AI JSON grammar names the serial "serial"; every other level calls it "cpiserial".
        for option in levels["GS1_AI_JSON"]["option"]:
            option["grammar"] = option["grammar"].replace(" serial ", " cpiserial ")
    if name == "ADI-var":
        # TDS 1.13 section 10.2 (and the option's own pattern): "/SER " as in every other option.
        for option in levels["TEI"]["option"]:
            option["grammar"] = option["grammar"].replace("'/SER='", "'/SER '")
        # TDS 1.13 section 6.3.18 ("%23"? ADIChar+) and 14.5.13.1: a serial may start with '#'
        # whether or not a part number comes before it, as every option's pattern says ("%23" or
        # "[#]" first). The options with a part number and a '#' serial give the serial field the
        # character set of a serial without one: the set follows the pattern here.
        for level in ("TAG_ENCODING", "PURE_IDENTITY", "TEI"):
            for option in levels[level]["option"]:
                serial = max(option["field"], key=lambda f: f["seq"])
                hashed = option["pattern"].endswith(("(%23(?:[0-9A-Z-]|%2F){1,29})$",
                                                     "([#][0-9A-Z/-]{1,29})$"))
                if hashed and not serial["characterSet"].startswith("#"):
                    serial["characterSet"] = "#" + serial["characterSet"]


# ---- one scheme ----

class Scheme:
    def __init__(self, path, charsets):
        tdt = json.loads(path.read_text())["tdt:epcTagDataTranslation"]["scheme"]
        self.name = tdt["name"]
        self.ident = re.sub(r"\W", "_", self.name).replace("-", "_")
        self.tag_length = tdt.get("tagLength", 0)
        self.gcp_keyed = tdt.get("optionKey") == "gs1companyprefixlength"
        # TDS 1.13 section 14.5.7 (Table 14-1): GDTI-113 is deprecated since TDS 1.9.
        self.deprecated = self.name == "GDTI-113"
        self.charsets = charsets
        self.levels = {lv["type"]: lv for lv in tdt["level"]}
        patch(self.name, self.levels)
        binary = self.levels["BINARY"]
        self.header_bits = binary["prefixMatch"]
        self.header = int(self.header_bits, 2)

        # The value fields: the binary grammar's, after the binary EXTRACT rules.
        extracts = {call_args(r["function"])[0]: r["newFieldName"]
                    for r in binary.get("rule", []) if r["type"] == "EXTRACT"}
        self.value_fields = []
        for option in binary["option"]:
            for kind, name in grammar_tokens(option["grammar"]):
                if kind == "field":
                    name = extracts.get(name, name)
                    if name not in self.value_fields:
                        self.value_fields.append(name)
        self.slots = list(self.value_fields)
        self.out = []

    def slot(self, name):
        if name not in self.slots:
            self.slots.append(name)
        return self.slots.index(name)

    def text_constraints(self, option_key):
        """Character set and length of each value field as the tag URI level writes it."""
        tag = self.levels["TAG_ENCODING"]
        option = next(o for o in tag["option"] if o["optionKey"] == option_key)
        sets = {f["name"]: f["characterSet"] for f in option["field"]}
        for r in tag.get("rule", []):
            if r["type"] == "EXTRACT":
                # The URI field's own class where it is written unescaped (ADI-var tells its
                # '#' serials apart so), else the decoded class of the rule.
                source = sets.get(call_args(r["function"])[0], "(?:")
                sets[r["newFieldName"]] = r["characterSet"] if "(?:" in source else source
        lengths = {}
        groups = [t[1] for t in pattern_tokens(option["pattern"]) if t[0] == "group"]
        for f, rng in zip(sorted(option["field"], key=lambda f: f["seq"]), groups):
            lengths[f["name"]] = rng
        for r in tag.get("rule", []):
            if r["type"] == "EXTRACT":
                lengths[r["newFieldName"]] = lengths.get(call_args(r["function"])[0], (0, 255))
        return sets, lengths

    def field_token(self, f, level, text_sets=None, text_lengths=None, group=None):
        name = f["name"]
        enc = "Text"
        bits = f.get("bitLength", 0)
        if level == "BINARY":
            comp = f.get("compaction")
            enc = {"6-bit": "String6", "7-bit": "String7", "8-bit": "String8"}.get(comp, "Integer")
            if name == "prependedserial":
                enc = "NumericString"
        has_range = "decimalMaximum" in f
        lo = int(f.get("decimalMinimum", 0))
        hi = int(f.get("decimalMaximum", 0))
        if hi > U64_MAX:  # a 25-digit GRAI: its digit count bounds it
            has_range, hi = False, 0
        min_chars, max_chars = group if group else (0, 255)
        length = f.get("length", -1)
        if level != "BINARY" and length < 0 and min_chars == max_chars and "(?:" not in f["characterSet"]:
            length = min_chars
        if level != "BINARY" and length >= 0:
            # A fixed count of digits says all: the ITIP artefacts give 18-digit fields a
            # 14-digit range.
            has_range = False
        charset = f["characterSet"]
        if level != "BINARY" and has_range and length < 0:
            # The range bounds the digits: the CPI pure identity pattern allows 10 where the
            # field's range (and AI 8011) has 12.
            max_chars = len(str(hi))
        if level == "BINARY" and enc != "Integer" and enc != "NumericString":
            charset = text_sets.get(name, charset)
            min_chars, max_chars = text_lengths.get(name, (0, 255))
            if enc == "String7":
                max_chars = min(max_chars, bits // 7)
            if f.get("length"):
                min_chars = max_chars = f["length"]
                if enc == "String8":
                    min_chars = text_lengths.get(name, (0, 255))[0]
        assert enc not in ("Integer", "NumericString") or bits <= 64, (self.name, name)
        pad = f.get("padChar", "")
        slot = self.slot(name)
        return (f"{{.kind = TokenKind::Field, .slot = {slot} /* {name} */, .encoding = tds::Encoding::{enc}, "
                f".bits = {bits}, .length = {length}, .minChars = {min_chars}, .maxChars = {max_chars}, "
                f".hasRange = {'true' if has_range else 'false'}, .minimum = {lo}u, .maximum = {hi}u, "
                f".charset = {self.charsets.id(charset)}, .padChar = {cpp_char(pad)}}}")

    def check_digit(self, charset):
        f = {"name": "checkdigit", "characterSet": charset + "*", "length": 1, "padChar": "0"}
        return self.field_token(f, "TEXT", group=(1, 1))

    def emit_tokens(self, ident, tokens):
        self.out.append(f"inline constexpr Token {ident}[] = {{")
        for t in tokens:
            self.out.append(f"    {t},")
        self.out.append("};")

    def emit_level(self, ltype):
        level = self.levels[ltype]
        lident = f"k{self.ident}_{LEVEL_ENUM[ltype]}"
        options = []
        for n, option in enumerate(level["option"]):
            key = option["optionKey"]
            fields = sorted(option["field"], key=lambda f: f["seq"])
            by_name = {f["name"]: f for f in fields}
            oid = f"{lident}_{n}"
            fmt = []
            # A field URNDECODE reads is checked in its escaped form, as URNENCODE writes it.
            escaped = {call_args(r["function"])[0]: r["characterSet"] for r in level.get("rule", [])
                       if r["type"] == "FORMAT" and call_args(r["function"])[1] == "URNENCODE"}
            escaped = {call_args(r["function"])[0]: None for r in level.get("rule", [])
                       if r["type"] == "EXTRACT" and call_args(r["function"])[1] == "URNDECODE"} | {
                r["newFieldName"]: r["characterSet"] for r in level.get("rule", [])
                if r["type"] == "FORMAT" and call_args(r["function"])[1] == "URNENCODE"}
            for f in fields:
                if escaped.get(f["name"]):
                    f["characterSet"] = escaped[f["name"]]
            if ltype == "BINARY":
                sets, lengths = self.text_constraints(key)
                for kind, v in grammar_tokens(option["grammar"]):
                    fmt.append(bit_literal(v) if kind == "lit" else
                               self.field_token(by_name[v], ltype, sets, lengths))
                self.emit_tokens(oid + "_grammar", fmt)
                parse_id = oid + "_grammar"
            else:
                for kind, v in grammar_tokens(option["grammar"]):
                    if kind == "lit" and ltype == "GS1_AI_JSON":
                        # Only the AIs and their values matter: the JSON around them is written
                        # elsewhere. '{"8003":"0' starts AI 8003 with the digit 0.
                        pieces = re.split(r'"(\d+)":"', v)
                        for n, piece in enumerate(pieces):
                            if n % 2:
                                fmt.append(ai_start(self.name, piece))
                            elif not re.fullmatch(r'[{}",]*', piece):
                                fmt.append(literal(piece))
                    elif kind == "lit":
                        fmt.append(literal(v))
                    else:
                        made = {r["newFieldName"] for r in level.get("rule", []) if r["type"] == "FORMAT"}
                        assert v in self.value_fields or v in made, (self.name, ltype, v)
                        fmt.append(f"{{.kind = TokenKind::Field, .slot = {self.slot(v)} /* {v} */}}")
                self.emit_tokens(oid + "_grammar", fmt)
                if ltype == "GS1_AI_JSON":
                    parse = ai_parse_tokens(self, option, fields)
                else:
                    parse, groups = [], iter(fields)
                    for kind, v in pattern_tokens(option["pattern"]):
                        if kind == "lit":
                            parse.append(literal(v))
                        elif kind == "class":
                            parse.append(self.check_digit(v))
                        else:
                            parse.append(self.field_token(next(groups), ltype, group=v))
                self.emit_tokens(oid + "_parse", parse)
                parse_id = oid + "_parse"
            options.append(f"    {{{int(key) if key.isdigit() else 0}, {oid}_grammar, {parse_id}}},")
        self.out.append(f"inline constexpr Option {lident}_options[] = {{")
        self.out.extend(options)
        self.out.append("};")
        rules = []
        for r in sorted(level.get("rule", []), key=lambda r: (r["type"], r.get("seq", 0))):
            rules.append(self.rule(r))
        self.out.append(f"inline constexpr Rule {lident}_rules[] = {{")
        self.out.extend(rules or ["    {},"])
        self.out.append("};")
        count = len(rules)
        prefix = level["prefixMatch"] if ltype != "BINARY" else ""
        if ltype in ("TAG_ENCODING", "PURE_IDENTITY"):
            prefix += ":"
        return (f"{{.present = true, .prefix = {cpp_str(prefix)}, .options = {lident}_options, "
                f".rules = std::span<const Rule>({lident}_rules, {count})}}")

    def rule(self, r):
        fn, args = call_args(r["function"])[1], call_args(r["function"])[2]
        cargs = []
        for a in args:
            if a.startswith("'"):
                cargs.append(f"{{ArgKind::Literal, 0, 0, {cpp_str(a[1:-1])}}}")
            elif a.isdigit():
                cargs.append(f"{{ArgKind::Number, 0, {a}, {{}}}}")
            elif a == "gs1companyprefixlength":
                cargs.append("{ArgKind::CompanyPrefixLength, 0, 0, {}}")
            else:
                cargs.append(f"{{ArgKind::Slot, {self.slot(a)} /* {a} */, 0, {{}}}}")
        dest = r["newFieldName"]
        extract = "true" if r["type"] == "EXTRACT" else "false"
        return (f"    {{.extract = {extract}, .op = Op::{OPS[fn]}, .dest = {self.slot(dest)} /* {dest} */, "
                f".charset = {self.charsets.id(r['characterSet'])}, .argc = {len(cargs)}, "
                f".args = {{{{{', '.join(cargs)}}}}}}},")

    def emit(self):
        levels = []
        for ltype in LEVELS:
            src = ltype if ltype in self.levels else ("TEI" if ltype == "BARE_IDENTIFIER" and
                                                      "TEI" in self.levels else None)
            if src is None:
                levels.append("{}")
                continue
            if src != ltype:
                self.levels[ltype] = self.levels[src]
            levels.append(self.emit_level(ltype))
        ais = ai_list(self)
        self.out.append(f"inline constexpr std::string_view k{self.ident}_slots[] = {{"
                        + ", ".join(cpp_str(s) for s in self.slots) + "};")
        uri = self.levels["TAG_ENCODING"]["prefixMatch"].split(":")[-1]
        self.out.append(
            f"inline constexpr Scheme k{self.ident} = {{\n"
            f"    .name = {cpp_str(self.name)},\n"
            f"    .tagUriName = {cpp_str(uri)},\n"
            f"    .header = 0x{self.header:02X},\n"
            f"    .bits = {self.tag_length},\n"
            f"    .companyPrefixOptions = {'true' if self.gcp_keyed else 'false'},\n"
            f"    .deprecated = {'true' if self.deprecated else 'false'},\n"
            f"    .valueFields = {len(self.value_fields)},\n"
            f"    .slots = k{self.ident}_slots,\n"
            f"    .aiKeys = {cpp_str(ais)},\n"
            f"    .levels = {{{{\n        " + ",\n        ".join(levels) + "}},\n};")
        return "\n".join(self.out)


def ai_parse_tokens(scheme, option, fields):
    """GS1_AI_JSON: one AiStart token per AI, then the fields its value holds (as the pattern's
    groups between one AI key and the next say)."""
    pattern = option["pattern"]
    pieces = re.split(r'"(\d+)"\\s\*:\\s\*"', pattern)
    tokens, groups = [], iter(fields)
    for i in range(1, len(pieces), 2):
        ai, body = pieces[i], pieces[i + 1]
        tokens.append(ai_start(scheme.name, ai))
        for kind, v in pattern_tokens("^" + body):
            if kind == "lit" and v.split('"')[0]:
                tokens.append(literal(v.split('"')[0]))
            elif kind == "class":
                tokens.append(scheme.check_digit(v))
            elif kind == "group":
                tokens.append(scheme.field_token(next(groups), "GS1_AI_JSON", group=v))
    return tokens


def ai_start(scheme, ai):
    # TDS 1.13 sections 6.3.3 and 7.2.2: an SGLN extension of a single 0 is a GLN without one, so
    # (414) alone stands for it and it writes no (254); the artefacts always write (254).
    absent = ', .absentValue = "0"' if scheme.startswith("SGLN-") and ai == "254" else ""
    return f"{{.kind = TokenKind::AiStart, .literal = {cpp_str(ai)}{absent}}}"


def ai_list(scheme):
    level = scheme.levels.get("GS1_AI_JSON")
    if not level:
        return ""
    return ",".join(level["option"][0].get("aiSequence", []))


def call_args(function):
    m = re.match(r"(\w+)\((.*)\)$", function)
    args = [a.strip() for a in m.group(2).split(",")]
    return args[0], m.group(1), args


def literal(text):
    return f"{{.kind = TokenKind::Literal, .literal = {cpp_str(text)}}}"


def bit_literal(bits):
    """A binary literal, with its bits as an integer when they fit in 64, read in one go."""
    if len(bits) > 64:
        return literal(bits)
    return f"{{.kind = TokenKind::Literal, .literal = {cpp_str(bits)}, .literalBits = {int(bits, 2):#x}u}}"


def cpp_char(c):
    return "'\\0'" if not c else f"'{c}'"


def main():
    src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    charsets = Charsets()
    schemes = [Scheme(p, charsets) for p in scheme_files(src)]
    schemes.sort(key=lambda s: s.header)
    bodies = [s.emit() for s in schemes]
    text = [
        "// The EPC schemes of GS1 Tag Data Translation 2.2 as tables, written by scripts/gen_tdt.py",
        "// from third_party/gs1-tdt. Do not edit: change the script or the artefacts.",
        "#pragma once",
        "",
        '#include "codec/tds/scheme.h"',
        "",
        "namespace orvanel::tds::tdt {",
        "",
        charsets.emit(),
        "",
    ]
    text += bodies
    text.append("")
    text.append("inline constexpr const Scheme* kSchemes[] = {"
                + ", ".join(f"&k{s.ident}" for s in schemes) + "};")
    text.append("")
    text.append("}  // namespace orvanel::tds::tdt")
    out.parent.mkdir(parents=True, exist_ok=True)
    new = "\n".join(text) + "\n"
    out.write_text(new)


if __name__ == "__main__":
    main()
