#!/usr/bin/env python3
"""Writes the seed corpus in fuzz/corpus/. FuzzedDataProvider reads the
integers used here from the end of the input, so each seed is built in reading
order and then reversed."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
DEFAULT_ALPHABET = "0123456789abcdefABCDEF $x-+X"
DIGITS = "01234567890123456789 -+$x"
HEX = "0123456789abcdefABCDEF"


def text(value, max_length, alphabet=DEFAULT_ALPHABET):
    out = [len(value) % (max_length + 1)]
    for ch in value:
        if ch in alphabet:
            out.append(alphabet.index(ch))
        else:  # marker byte, then the raw code unit (read as two bytes)
            code = ord(ch)
            out += [0xFF, code & 0xFF, code >> 8]
    return out


def boolean(flag):
    return [1 if flag else 0]


def write(target, name, reading_order):
    folder = ROOT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(reversed(reading_order)))


for i, t in enumerate(["0", "  -7", "2147483647", "-2147483648", "$7FFFFFFF", "0x80000000",
                       "-$FFFFFFFF", "x1f", "12ab", "2147483648", "$100000000", "+", "0x"]):
    write("fuzz_text_to_int", f"seed{i}", text(t, 24))

for i, (h, b) in enumerate([("30340131C8616E40112A8801", "101"), ("3g", "11111"),
                            ("abcdef", "1" * 31), ("", "")]):
    write("fuzz_hex_bits", f"seed{i}", text(h, 40) + text(b, 64, "0110 1a01"))

for i, e in enumerate(["30340131C8616E40112A8801", "30340131c8616e40112a8801",
                       "3034FFFFFFFFFFFFFFFFFFFF", "3020FFFFFFFFFFFFFFFFFFFF",
                       "303C0131C8616E40112A8801"]):
    write("fuzz_decoder", f"seed{i}", [1] + text(e, 24, HEX))

for i, (upc, serial, partition, quantity, batch) in enumerate([
        ("019570997696", "288000001", "5", "3", True),
        ("019570997696", "999999998", "4", "2", True),
        ("019570997696", "288000001", "6", "0", False),
        ("019570997696", "000000005", "5", "3", True),
        ("019570997696", "288000001", "0", "1", False)]):
    write("fuzz_encoder", f"seed{i}",
          text(upc, 13, DIGITS) + text(serial, 10, DIGITS) + text(partition, 3, "0123456789-")
          + boolean(True) + boolean(True) + text(quantity, 3, "0123456789") + boolean(batch))


# fuzz_gcp_import reads raw bytes: GS1's GCP length table in both forms, with
# nested prefixes, non-ASCII and broken UTF-8, and one compact form.
GCP_XML = (b'<?xml version="1.0" encoding="UTF-8"?>\n<!-- c -->\n'
           b'<GCPPrefixFormatList date="2025-11-03T10:00:00Z">\n'
           b'  <entry prefix="0614141" gcpLength="7"/>\n  <entry prefix=\'06141\' gcpLength="9"></entry>\n'
           b'  <entry><prefix>950</prefix><gcpLength>7</gcpLength></entry>\n'
           b'  <entry prefix="977" gcpLength="0"/>\n  <entry prefix="5" gcpLength="8"/>\n'
           b'</GCPPrefixFormatList>\n')
GCP_JSON = (b'{"GCPPrefixFormatList":{"date":"2025-11-03T10:00:00Z","x":[{"y":null},true,-1e3],'
            b'"entry":[{"prefix":"0614141","gcpLength":7},{"prefix":"06141","gcpLength":"9"},'
            b'{"prefix":"950","gcpLength":7},{"prefix":"977","gcpLength":0},'
            b'{"prefix":"5","gcpLength":8}]}}\n')
GCP_SEEDS = {
    "xml": GCP_XML,
    "json": GCP_JSON,
    "json_one": b'{"GCPPrefixFormatList":{"entry":{"prefix":"1","gcpLength":12},"date":"2025-01-01"}}',
    "xml_bom_non_ascii": b'\xef\xbb\xbf<GCPPrefixFormatList date="2025-11-03\xc3\xa9">'
                         b'<entry prefix="\xe2\x82\xac1" gcpLength="7"/></GCPPrefixFormatList>',
    "json_invalid_utf8": b'{"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"\xff\xc3",'
                         b'"gcpLength":7},{"prefix":"12\xed\xa0\x80","gcpLength":"8"}]}}',
    "xml_conflict": b'<GCPPrefixFormatList date="2025-11-03"><entry prefix="0614141" gcpLength="7"/>'
                    b'<entry prefix="06141412" gcpLength="8"/></GCPPrefixFormatList>',
}


def gcp_compact(date, entries):
    """The compact form of codec/tds/gcp.h for a few entries."""
    nodes = [("", {})]  # breadth-first: prefix, {prefix: length}
    table = dict(entries)
    masks, values, firsts = [], [], []
    i = 0
    while i < len(nodes):
        prefix = nodes[i][0]
        digits = sorted({p[len(prefix)] for p in table if p.startswith(prefix) and len(p) > len(prefix)})
        firsts.append(len(nodes))
        masks.append(sum(1 << int(d) for d in digits))
        values.append(table.get(prefix, 0xFF))
        nodes += [(prefix + d, {}) for d in digits]
        i += 1
    body = date + b"".join(m.to_bytes(2, "little") for m in masks) + bytes(values) + \
        b"".join(f.to_bytes(4, "little") for f in firsts)
    checksum = 0xcbf29ce484222325
    for byte in body:
        checksum = ((checksum ^ byte) * 0x100000001b3) & (2 ** 64 - 1)
    return (b"OGCP" + (1).to_bytes(2, "little") + len(date).to_bytes(2, "little")
            + len(table).to_bytes(4, "little") + len(nodes).to_bytes(4, "little")
            + checksum.to_bytes(8, "little") + body)


GCP_SEEDS["compact"] = gcp_compact(b"2025-11-03", [("0614141", 7), ("06141", 9), ("977", 0)])
for name, seed in GCP_SEEDS.items():
    folder = ROOT / "fuzz_gcp_import"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(seed)
