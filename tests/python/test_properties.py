"""Round trips over random EPCs of every scheme (hypothesis): each EPC read back the same from
every form it has, through read() and convert() alike, and through pickle; its AIs are its
element string. The numbered schemes are drawn as pure identity URIs with a random split of the
GS1 key's digits between company prefix and reference (every partition row) and a random
serial; the '+' schemes as element strings with random keys (their check digits computed) and
serials; the '++' schemes as their '+' twin's Digital Link on a random host."""

import pickle
import string

import orvanel
import pytest
from hypothesis import assume, given, strategies as st

DIGITS = string.digits
# GS1 AI encodable character set 82 (GS1 General Specifications 7.11), less the '%' of URIs.
CSET_82 = string.ascii_letters + string.digits + "!\"&'()*+,-./:;<=>?_"


def check_digit(digits):
    """GS1's mod-10 check digit of a key's other digits (General Specifications 7.9.1)."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str(-total % 10)


def digits(n):
    return st.text(DIGITS, min_size=n, max_size=n)


def number(bits):
    return st.integers(0, 2**bits - 1).map(str)


def alnum(most):
    return st.text(string.ascii_letters + DIGITS, min_size=1, max_size=most)


# scheme, the digits of company prefix and reference together, the serial's strategy (None for
# a scheme without one)
KEYED = [
    ("SGTIN-96", 13, number(38)), ("SGTIN-198", 13, alnum(20)),
    ("SSCC-96", 17, None), ("SGLN-96", 12, number(41)), ("SGLN-195", 12, alnum(20)),
    ("GRAI-96", 12, number(38)), ("GRAI-170", 12, alnum(16)),
    ("GSRN-96", 17, None), ("GSRNP-96", 17, None),
    ("GDTI-96", 12, number(41)), ("GDTI-113", 12, digits(17)), ("GDTI-174", 12, alnum(17)),
    ("SGCN-96", 12, digits(12)),
]


@st.composite
def numbered(draw, scheme):
    width, serial = next((w, s) for name, w, s in KEYED if name == scheme)
    length = draw(st.integers(6, 12))
    key = draw(digits(width))
    parts = [key[:length], key[length:]] + ([draw(serial)] if serial is not None else [])
    return scheme, "urn:epc:id:%s:%s" % (scheme.split("-")[0].lower(), ".".join(parts)), length


UNKEYED = ["GID-96", "USDOD-96", "ADI-var", "GIAI-96", "GIAI-202", "CPI-96", "CPI-var",
           "ITIP-110", "ITIP-212"]


@st.composite
def unkeyed(draw, scheme):
    length = draw(st.integers(6, 12))
    prefix = draw(digits(length))
    uri = {
        "GID-96": lambda: "urn:epc:id:gid:%s.%s.%s" % (draw(number(28)), draw(number(24)),
                                                       draw(number(36))),
        "USDOD-96": lambda: "urn:epc:id:usdod:%s.%s" % (
            draw(st.text(string.ascii_uppercase + DIGITS, min_size=5, max_size=5)),
            draw(number(36))),
        "ADI-var": lambda: "urn:epc:id:adi:%s.%s.%s" % (
            draw(st.text(string.ascii_uppercase + DIGITS, min_size=5, max_size=5)),
            draw(st.text(string.ascii_uppercase + DIGITS, max_size=8)),
            draw(st.text(string.ascii_uppercase + DIGITS, min_size=1, max_size=10))),
        "GIAI-96": lambda: "urn:epc:id:giai:%s.%s" % (prefix, draw(number(30))),
        "GIAI-202": lambda: "urn:epc:id:giai:%s.%s" % (prefix, draw(alnum(30 - length))),
        "CPI-96": lambda: "urn:epc:id:cpi:%s.%s.%s" % (prefix, draw(digits(max(1, 11 - length))),
                                                       draw(number(31))),
        "CPI-var": lambda: "urn:epc:id:cpi:%s.%s.%s" % (
            prefix, draw(st.text(string.ascii_uppercase + DIGITS, min_size=1, max_size=30 - length)),
            draw(number(40))),
        "ITIP-110": lambda: "urn:epc:id:itip:%s.%s.%s.%s.%s" % (
            prefix, draw(digits(13 - length)), draw(digits(2)), draw(digits(2)), draw(number(38))),
        "ITIP-212": lambda: "urn:epc:id:itip:%s.%s.%s.%s.%s" % (
            prefix, draw(digits(13 - length)), draw(digits(2)), draw(digits(2)), draw(alnum(20))),
    }[scheme]()
    return scheme, uri, length


def key(n):
    """A GS1 key of n digits, its last the check digit."""
    return digits(n - 1).map(lambda d: d + check_digit(d))


SERIAL = st.text(CSET_82, min_size=1, max_size=20)
DATE = st.tuples(st.integers(0, 99), st.integers(1, 12), st.integers(1, 28)).map(
    lambda t: "%02d%02d%02d" % t)
# scheme, its element string's strategy
PLUS = [
    ("SGTIN+", st.tuples(key(14), SERIAL).map(lambda t: "(01)%s(21)%s" % t)),
    ("DSGTIN+", st.tuples(key(14), SERIAL, DATE).map(lambda t: "(01)%s(21)%s(17)%s" % t)),
    ("SSCC+", key(18).map(lambda k: "(00)" + k)),
    ("SGLN+", st.tuples(key(13), SERIAL).map(lambda t: "(414)%s(254)%s" % t)),
    ("GRAI+", st.tuples(key(13), alnum(16)).map(lambda t: "(8003)0%s%s" % t)),
    ("GIAI+", st.tuples(digits(7), alnum(20)).map(lambda t: "(8004)%s%s" % t)),
    ("GSRN+", key(18).map(lambda k: "(8018)" + k)),
    ("GSRNP+", key(18).map(lambda k: "(8017)" + k)),
    ("GDTI+", st.tuples(key(13), alnum(17)).map(lambda t: "(253)%s%s" % t)),
    ("SGCN+", st.tuples(key(13), digits(12)).map(lambda t: "(255)%s%s" % t)),
    ("CPI+", st.tuples(digits(7), alnum(10), digits(6)).map(lambda t: "(8010)%s%s(8011)%s" % t)),
    ("ITIP+", st.tuples(key(14), digits(4), SERIAL).map(lambda t: "(8006)%s%s(21)%s" % t)),
]


@st.composite
def plus(draw, scheme):
    return scheme, draw(dict(PLUS)[scheme]), None


# A Digital Link's host: labels of letters and digits, in lower case or upper (URN Code 40 holds
# the latter, TDS 2.3 section 14.5.16).
HOST = st.tuples(st.lists(st.text(string.ascii_lowercase + DIGITS, min_size=1, max_size=10),
                          min_size=2, max_size=3), st.booleans()).map(
    lambda t: ".".join(t[0]).upper() if t[1] else ".".join(t[0]))


@st.composite
def plus_plus(draw, scheme):
    """A '++' EPC's Digital Link: its '+' twin's, on a host of its own."""
    _, elements, _ = draw(plus(scheme[:-1]))
    twin = read_or_skip(elements, scheme=scheme[:-1])
    return scheme, twin.to("digital-link", dl_stem="https://" + draw(HOST)), None


STRATEGIES = {**{s: numbered(s) for s, _, _ in KEYED}, **{s: unkeyed(s) for s in UNKEYED},
              **{s: plus(s) for s, _ in PLUS}, **{s + "+": plus_plus(s + "+") for s, _ in PLUS}}
# The forms of a '++' EPC that carry no hostname, and so are not read back as one.
HOSTLESS = ("element-string", "ai-json", "pure-uri")


def test_every_scheme_is_drawn():
    assert sorted(STRATEGIES) == sorted(orvanel.SCHEMES)


def read_or_skip(text, **options):
    try:
        return orvanel.read(text, **options)
    except orvanel.Refusal:
        # A value the scheme's bits cannot hold (a serial past its range...): drawn again.
        assume(False)


def assert_round_trips(epc, length):
    options = {"scheme": epc.scheme, "company_prefix_length": length}
    if epc.scheme != "GID-96":
        options["filter"] = epc.filter
    written = {}
    for form in orvanel.FORMS:
        try:
            written[form] = epc.to(form)
        except orvanel.Refusal as refused:
            assert refused.kind in (orvanel.RefusalKind.DoesNotFit,
                                    orvanel.RefusalKind.MissingCompanyPrefixLength), form
            continue
        if epc.scheme.endswith("++") and form in HOSTLESS:
            try:
                orvanel.read(written[form], **options)
            except orvanel.Refusal:
                continue
            raise AssertionError(f"{form} read back as {epc.scheme} without its hostname")
        assert orvanel.read(written[form], **options) == epc, (form, written[form])
    for form in ("hex", "tag-uri", "raw-uri", "bits", "dl-hex", "dl-base64"):
        if form in written:
            assert orvanel.read(written[form]) == epc, form
    assert orvanel.convert([epc.hex], "tag-uri" if "tag-uri" in written else "bare") == [
        written.get("tag-uri", written.get("bare"))]
    assert pickle.loads(pickle.dumps(epc)) == epc
    if "element-string" in written:
        assert written["element-string"] == "".join("(%s)%s" % a for a in epc.ais().items())


@pytest.mark.parametrize("scheme", sorted(STRATEGIES))
@given(data=st.data(), filter_value=st.integers(0, 7))
def test_every_scheme_round_trips_through_every_form(scheme, data, filter_value):
    _, text, length = data.draw(STRATEGIES[scheme])
    epc = read_or_skip(text, scheme=scheme, filter=None if scheme == "GID-96" else filter_value,
                       company_prefix_length=length)
    assert epc.scheme == scheme
    assert_round_trips(epc, length)


@given(st.sampled_from(["SGTIN-96", "SGLN-96", "GRAI-96", "GDTI-96"]), st.integers(0, 2**20))
def test_a_serial_step_adds_to_the_serial(scheme, step):
    start = {"SGTIN-96": "urn:epc:id:sgtin:0614141.812345.6789",
             "SGLN-96": "urn:epc:id:sgln:0614141.12345.5678",
             "GRAI-96": "urn:epc:id:grai:0614141.12345.5678",
             "GDTI-96": "urn:epc:id:gdti:0614141.12345.5678"}[scheme]
    epc = orvanel.read(start, scheme=scheme)
    stepped = epc.with_serial_step(step)
    assert stepped.to("pure-uri") == start.rsplit(".", 1)[0] + "." + str(int(start.rsplit(".", 1)[1]) + step)


@given(st.integers(0, 2**88 - 1), st.booleans())
def test_sgtin96_hex_read_by_its_own_road_is_the_epc_the_general_road_reads(rest, lower):
    # read(hex) alone takes SGTIN-96's own road; with its own filter named, the general road,
    # which converts to the filter asked for. Either way the same EPC, or the same refusal.
    text = "30%022X" % rest
    text = text.lower() if lower else text
    own_filter = int(text[2:4], 16) >> 5
    try:
        library = orvanel.read(text, filter=own_filter)
    except orvanel.Refusal as refused:
        with pytest.raises(orvanel.Refusal) as again:
            orvanel.read(text)
        assert (again.value.kind, again.value.field, again.value.offset, str(again.value)) == (
            refused.kind, refused.field, refused.offset, str(refused))
        return
    fields, other = orvanel.read(text), orvanel.read(text.swapcase())
    assert fields == other and hash(fields) == hash(library)
    forms = ["hex", "tag-uri", "pure-uri", "digital-link", "bits"]
    assert [fields.to(f) for f in forms] == [library.to(f) for f in forms]
    assert (fields.scheme, fields.filter, fields.fields, repr(fields)) == (
        library.scheme, library.filter, library.fields, repr(library))
    assert fields == library and pickle.loads(pickle.dumps(fields)) == library
