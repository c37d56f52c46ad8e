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
