"""What is no EPC raises orvanel.Refusal, with its data and the epc command's English; a wrong
argument raises ValueError or TypeError as Python code expects, never a Refusal or a crash; odd
texts (non-ASCII, lone surrogates, bytes, None, huge) are each answered."""

import os
import subprocess
import time

import orvanel
import pytest

K = orvanel.RefusalKind
SGTIN = "3074257BF7194E4000001A85"

# text, kind, field, offset (a character of the text, or a bit of the binary)
REFUSALS = [
    ("", K.UnknownForm, "", 0),
    ("30", K.WrongLength, "", 0),
    ("3074257BF7194E4000001A8G", K.UnknownForm, "", 0),
    ("FF74257BF7194E4000001A85", K.UnknownHeader, "", 0),
    ("urn:epc:tag:sgtin-96:3.0614141.812345.274877906944", K.OutOfRange, "serial", 38),
    ("urn:epc:tag:sgtin-96:3.0614141.812345.06789", K.Malformed, "serial", 0),
    ("urn:epc:tag:sgtin-96:8.0614141.812345.6789", K.BadCharacter, "filter", 21),
    ("urn:epc:tag:sgtin-97:3.0614141.812345.1", K.UnknownScheme, "", 0),
    ("urn:epc:tag:sgtin-96:3.0614141.812345", K.Malformed, "", 37),
    ("(01)80614141123459(21)6789", K.BadCheckDigit, "01", 17),
    ("(01)80614141123458(21)6789", K.MissingCompanyPrefixLength, "", 0),
    ("(99)1", K.UnknownAi, "missing", 0),
    ('{"01":1}', K.Malformed, "", 6),
    ("urn:epc:raw:96.x3074257BF7194E4000001A8", K.WrongLength, "", 16),
    ("3774257BF40C0E59B2C2BF10000000000000000000F", K.NonZeroPadding, "serial", 168),
    # Non-ASCII and invalid: the offset counts characters, as Python indexes the text.
    ("https://id.gs1.org/01/80614141123458/21/é", K.Malformed, "", 40),
    ("urn:epc:tag:sgtin-198:3.0614141.812345.aé%40", K.BadCharacter, "urnEscapedSerial", 40),
    ("urn:epc:tag:sgtin-96:3.0614141.812345.6789\ud800", K.BadCharacter, "serial", 42),
    ("\udcff" + SGTIN, K.UnknownForm, "", 0),
    ("3074257BF7194E40\x0000001A85", K.UnknownForm, "", 0),
]


@pytest.mark.parametrize("text,kind,field,offset", REFUSALS, ids=[repr(r[0])[:40] for r in REFUSALS])
def test_refusals_say_why_as_epc_does(text, kind, field, offset):
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.read(text)
    r = refused.value
    assert isinstance(r, ValueError)
    assert (r.kind, r.field, r.offset, r.input) == (kind, field, offset, text)
    # epc takes the same bytes (a lone surrogate as Python's surrogatepass writes it).
    if "\x00" not in text:
        r = subprocess.run([os.environ["EPC"], "decode", text.encode("utf-8", "surrogatepass")],
                           capture_output=True, env=dict(os.environ, XDG_DATA_HOME="/nonexistent"))
        assert r.returncode == 1 and r.stderr.endswith(b": " + str(refused.value).encode() + b"\n"), r.stderr


def test_a_form_the_scheme_lacks_is_refused_in_epcs_words(epc):
    gid = "urn:epc:tag:gid-96:31415.271828.1414"
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.read(gid).to("element-string")
    assert (str(refused.value), refused.value.kind) == ("GID-96 has no element-string form",
                                                        K.DoesNotFit)
    assert refused.value.input == orvanel.read(gid)
    _, _, errors = epc("convert", "--to", "element-string", gid)
    assert errors.endswith(": GID-96 has no element-string form\n")


def wrong(call, error):
    """The call raises `error` and no Refusal: a wrong argument, not a text that is no EPC."""
    with pytest.raises(error) as raised:
        call()
    assert not isinstance(raised.value, orvanel.Refusal), raised.value
    return str(raised.value)


EPC = orvanel.read(SGTIN)
WRONG_ARGUMENTS = [
    ("bytes", lambda: orvanel.read(SGTIN.encode()), TypeError),
    ("None", lambda: orvanel.read(None), TypeError),
    ("an int", lambda: orvanel.read(3074), TypeError),
    ("unknown scheme", lambda: orvanel.read(SGTIN, scheme="SGTIN-97"), ValueError),
    ("filter 9 of SGTIN-96", lambda: orvanel.read(SGTIN, scheme="SGTIN-96", filter=9), ValueError),
    ("filter past any scheme's", lambda: orvanel.read(SGTIN, filter=64), ValueError),
    ("negative filter", lambda: orvanel.read(SGTIN, filter=-1), ValueError),
    ("a filter of GID-96", lambda: orvanel.read(SGTIN, scheme="GID-96", filter=1), ValueError),
    ("company prefix of 3", lambda: orvanel.read(SGTIN, company_prefix_length=3), ValueError),
    ("company prefix of 13", lambda: orvanel.read(SGTIN, company_prefix_length=13), ValueError),
    ("gcp not a table", lambda: orvanel.read(SGTIN, gcp="table"), TypeError),
    ("positional scheme", lambda: orvanel.read(SGTIN, "SGTIN-96"), TypeError),
    ("unknown form", lambda: EPC.to("tag_uri"), ValueError),
    ("to of no Epc", lambda: orvanel.Epc.to(SGTIN, "hex"), TypeError),
    ("bad stem", lambda: EPC.to("digital-link", dl_stem="ftp://example.com"), ValueError),
    ("stem with a query", lambda: EPC.to("digital-link", dl_stem="https://a.b/?q"), ValueError),
    ("encode count 0", lambda: orvanel.encode(SGTIN, "SGTIN-96", count=0), ValueError),
    # A batch is one list in memory: bounded, even where the serial's range is not (GIAI-96).
    ("encode count past the bound", lambda: orvanel.encode(
        "urn:epc:tag:giai-96:3.0614141.5678", "GIAI-96", count=10_000_001), ValueError),
    ("encode without scheme", lambda: orvanel.encode(SGTIN), TypeError),
    ("convert unknown form", lambda: orvanel.convert([SGTIN], "nope"), ValueError),
    ("convert errors", lambda: orvanel.convert([SGTIN], "hex", errors="ignore"), ValueError),
    ("convert a str", lambda: orvanel.convert(SGTIN, "hex"), TypeError),
    ("convert bytes items", lambda: orvanel.convert([SGTIN, b"30"], "hex"), TypeError),
    ("convert None items", lambda: orvanel.convert([None], "hex", errors="none"), TypeError),
    ("convert not iterable", lambda: orvanel.convert(5, "hex"), TypeError),
    ("table from an int", lambda: orvanel.GcpTable.parse(5), TypeError),
    # A wrong value is a ValueError, a wrong type a TypeError, each in a sentence of the module's.
    ("a step below 0", lambda: EPC.with_serial_step(-1), ValueError),
    ("a step of bool", lambda: EPC.with_serial_step(True), TypeError),
    ("a filter of bool", lambda: orvanel.read(SGTIN, filter=True), TypeError),
    ("a filter of float", lambda: orvanel.read(SGTIN, filter=3.0), TypeError),
    ("a filter past 64 bits", lambda: orvanel.read(SGTIN, filter=10**30), ValueError),
    ("a count of str", lambda: orvanel.encode(SGTIN, "SGTIN-96", count="2"), TypeError),
    ("a lone surrogate in a form", lambda: EPC.to("tag\udc80"), ValueError),
    ("a lone surrogate in a scheme", lambda: orvanel.read(SGTIN, scheme="SG\udc80"), ValueError),
    ("a lone surrogate in convert's form", lambda: orvanel.convert([SGTIN], "\udc80"), ValueError),
    ("a scheme of int", lambda: orvanel.read(SGTIN, scheme=96), TypeError),
]


@pytest.mark.parametrize("call,error", [w[1:] for w in WRONG_ARGUMENTS],
                         ids=[w[0] for w in WRONG_ARGUMENTS])
def test_wrong_arguments(call, error):
    wrong(call, error)


def test_no_epc_is_made_but_by_reading():
    # An Epc always holds one: there is no empty one for a call to meet.
    for make in (orvanel.Epc, lambda: orvanel.Epc.__new__(orvanel.Epc),
                 lambda: object.__new__(orvanel.Epc)):
        wrong(make, TypeError)
    with pytest.raises(TypeError):
        class Mine(orvanel.Epc):
            pass


def test_wrong_arguments_say_so_in_the_modules_words():
    assert wrong(lambda: EPC.with_serial_step(-1), ValueError) == "step -1 is below 0: a batch counts up"
    assert wrong(lambda: orvanel.read(SGTIN, filter=True), TypeError) == (
        "filter takes an int or None, not bool")
    assert "incompatible" not in wrong(lambda: EPC.with_serial_step("1"), TypeError)
    assert wrong(lambda: EPC.to("tag\udc80"), ValueError).startswith("unknown form 'tag\\udc80'")


def test_a_lookup_takes_a_keys_digits():
    table = orvanel.GcpTable.parse(b'<GCPPrefixFormatList date="2026-11-30">'
                                   b'<entry prefix="0614141" gcpLength="7"/></GCPPrefixFormatList>')
    assert table.lookup("0614141123452") == 7
    for digits in ("061414x", "", "\uff10614141"):
        with pytest.raises(orvanel.Refusal) as refused:
            table.lookup(digits)
        assert refused.value.field == "digits"


def test_ai_forms_convert_without_a_company_prefix_length():
    assert orvanel.convert(["(01)80614141123458(21)6789"], "digital-link") == [
        "https://id.gs1.org/01/80614141123458/21/6789"]
    assert orvanel.convert(["https://id.gs1.org/01/80614141123458/21/6789"], "ai-json") == [
        '{"01":"80614141123458","21":"6789"}']
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.convert(["(01)80614141123458(21)6789"], "hex")
    assert refused.value.kind == K.MissingCompanyPrefixLength


def test_wrong_arguments_name_what_there_is():
    assert "choose hex, bits, tag-uri" in wrong(lambda: EPC.to("tag_uri"), ValueError)
    assert "SGTIN-96" in wrong(lambda: orvanel.read(SGTIN, scheme="x"), ValueError)
    assert "0 to 7" in wrong(lambda: orvanel.read(SGTIN, scheme="sgtin-96", filter=9), ValueError)
    assert "item 1 is bytes" in wrong(lambda: orvanel.convert([SGTIN, b"30"], "hex"), TypeError)


@pytest.mark.parametrize("text", [
    "3" * 50_000_000,
    "urn:epc:tag:sgtin-198:3.0614141.812345." + "a" * 10_000_000,
    "(01)80614141123458(21)" + "1" * 10_000_000,
    "https://id.gs1.org/01/80614141123458/21/" + "%41" * 3_000_000,
    "{" * 5_000_000,
], ids=["hex", "tag URI", "element string", "Digital Link", "JSON"])
def test_huge_texts_are_refused_at_once(text):
    start = time.monotonic()
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.read(text, company_prefix_length=7)
    assert refused.value.input is text
    assert orvanel.convert([text, SGTIN], "hex", errors="none") == [None, SGTIN]
    assert time.monotonic() - start < 5
