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


# fuzz_tid reads raw bytes as a TID bank, an STID URI and an MDID list: banks shaped as real
# chips' (with and without an XTID, each segment, the longest serial, an extended header), URIs,
# and made-up lists in GS1's mdid_list.json shape with escapes, non-ASCII and broken UTF-8.
TID_SEEDS = {
    "impinj": b"E28011052000550121280898",
    "alien": b"E2003412013BF00012345678",
    "segments": b"E2C068943C000123456789AB12340001020304050607004000010000",
    "serial144": b"E2801105E000000102030405060708090A0B0C0D0E0F1011",
    "extended": b"e28011052001aabbccddeeff",
    "short": b"E2BFFFFF",
    "cut": b"E28011053000550121280898",
    "e0": b"E0801105",
    "uri": b"urn:epc:stid:x801.x105.x550121280898",
    "uri_lower": b"URN:EPC:STID:xc06.X894.x000102030405060708090a0b0c0d0e0f1011",
    "list": b'{"date":"2021-01-18","registeredMDIDs":[{"mdid":"000000000001",'
            b'"manufacturer":"Example A \\u00e9\\ud83d\\ude00","chips":[{"tmnHex":"105",'
            b'"modelName":"A1"},{"tmnHex":"0x1A0","modelName":"A2\\t\\"q\\""}]},'
            b'{"mdid":"100000000001","manufacturer":"A again","chips":[{"tmnHex":"106","modelName":"A3"}]},'
            b'{"mdid":3,"manufacturer":"C \xc3\xa9 \xff\xfe \xed\xa0\x80","x":[null,true,-1.5e3,{}]}]}',
    "list_array": b'\xef\xbb\xbf[{"mdid":"0x1FF","manufacturer":"Last \\ud800 lone","chips":[]}]',
    "list_utf16": b'\xff\xfe[\x00{\x00',
}
for name, seed in TID_SEEDS.items():
    folder = ROOT / "fuzz_tid"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(seed)
