"""The character classes of GS1's Tag Data Translation artefacts, read into
sets of ASCII characters: shared by the generators of the codec's tables."""


def class_chars(body):
    """The ASCII characters of a regex character class body such as 0-9A-HJ-NP-Z or !%-?A-Z_a-z\\x22."""
    chars, i, items = set(), 0, []
    while i < len(body):
        # (character, whether it was escaped): an escaped "-" is no range
        if body[i] == "\\":
            if body[i + 1] == "x":
                items.append((chr(int(body[i + 2:i + 4], 16)), True))
                i += 4
            else:
                items.append((body[i + 1], True))
                i += 2
        else:
            items.append((body[i], False))
            i += 1
    j = 0
    while j < len(items):
        if j + 2 < len(items) and items[j + 1] == ("-", False):
            chars.update(chr(c) for c in range(ord(items[j][0]), ord(items[j + 2][0]) + 1))
            j += 3
        else:
            chars.add(items[j][0])
            j += 1
    return chars
