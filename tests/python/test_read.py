"""orvanel.read() and Epc over the published vectors: every form of every scheme written as the
standard prints it, and read back to the same EPC; fields, AIs, serial steps; Epc as a value
(equality, hashing, repr, pickling)."""

import copy
import pickle

import orvanel
import pytest

from vectors import ANNEX_E, TRANSLATOR_PLUS, word_padded


def element_string(ais):
    return "".join(f"({ai}){value}" for ai, value in ais.items())


@pytest.mark.parametrize("scheme,ais,pure,tag,hex_digits", ANNEX_E, ids=[v[0] for v in ANNEX_E])
def test_annex_e_examples_in_every_form(scheme, ais, pure, tag, hex_digits):
    epc = orvanel.read(hex_digits)
    # The tag URI's first field is the filter; GID-96 has none.
    filter_value = 0 if scheme == "GID-96" else int(tag.split(":")[4].split(".")[0])
    assert (epc.scheme, epc.filter, epc.hex) == (scheme, filter_value, word_padded(hex_digits))
    assert epc.to("tag-uri") == tag
    assert epc.to("pure-uri") == pure
    assert orvanel.read(tag) == epc
    assert orvanel.read(pure, scheme=scheme, filter=epc.filter or None) == epc
    assert orvanel.read(epc.to("bits")) == epc
    assert orvanel.read(epc.to("raw-uri")) == epc
    if ais:
        assert epc.ais() == ais
        assert epc.to("element-string") == element_string(ais)
        length = len(pure.split(":")[4].split(".")[0])
        for form in ("element-string", "digital-link", "ai-json", "bare"):
            again = orvanel.read(epc.to(form), scheme=scheme, filter=epc.filter,
                                 company_prefix_length=length)
            assert again == epc, form
    else:
        with pytest.raises(orvanel.Refusal) as refused:
            epc.ais()
        with pytest.raises(orvanel.Refusal, match=f"^{scheme} has no element-string form$"):
            epc.to("element-string")


@pytest.mark.parametrize("scheme,filter_value,elements,hex_digits", TRANSLATOR_PLUS,
                         ids=[v[0] for v in TRANSLATOR_PLUS])
def test_plus_schemes_as_gs1s_translator_writes_them(scheme, filter_value, elements, hex_digits):
    epc = orvanel.read(elements, scheme=scheme, filter=filter_value)
    assert (epc.scheme, epc.filter, epc.hex) == (scheme, filter_value, hex_digits)
    assert orvanel.read(hex_digits) == epc
    assert sorted(epc.ais().items()) == sorted(
        (part.split(")")[0], part.split(")")[1]) for part in elements[1:].split("("))


def test_fields_are_named_as_tdt_names_them():
    assert orvanel.read("3074257BF7194E4000001A85").fields == {
        "gs1companyprefix": "0614141", "itemref": "812345", "serial": "6789"}
    plus = orvanel.read("F71095060001343520F1C12218377DE4")
    assert plus.fields == {"gtin": "09506000134352", "serial": "123456789012345"}


def test_digital_link_stem():
    epc = orvanel.read("3074257BF7194E4000001A85")
    assert epc.to("digital-link") == "https://id.gs1.org/01/80614141123458/21/6789"
    assert epc.to("digital-link", dl_stem="http://example.com/dl") == (
        "http://example.com/dl/01/80614141123458/21/6789")


def test_serial_steps_and_their_end():
    epc = orvanel.read("urn:epc:tag:sgtin-96:3.0614141.812345.6789")
    assert epc.with_serial_step(11).to("tag-uri") == "urn:epc:tag:sgtin-96:3.0614141.812345.6800"
    assert epc.with_serial_step(0) == epc
    last = orvanel.read("urn:epc:tag:sgtin-96:3.0614141.812345.274877906943")
    with pytest.raises(orvanel.Refusal) as refused:
        last.with_serial_step(1)
    assert refused.value.kind == orvanel.RefusalKind.OutOfRange
    assert refused.value.input == last
    with pytest.raises(orvanel.Refusal):  # GIAI-202's asset reference is alphanumeric
        orvanel.read("urn:epc:tag:giai-202:3.0614141.32a%2Fb").with_serial_step(1)
    with pytest.raises(ValueError, match="step -1 is below 0"):
        epc.with_serial_step(-1)
    with pytest.raises(TypeError, match="step takes an int, not bool"):
        epc.with_serial_step(True)


def test_encode_makes_a_batch_of_serials_or_nothing():
    made = orvanel.encode("(01)80614141123458(21)6789", "sgtin-96", filter=3,
                          company_prefix_length=7, count=3)
    assert [e.to("tag-uri") for e in made] == [
        f"urn:epc:tag:sgtin-96:3.0614141.812345.{s}" for s in (6789, 6790, 6791)]
    assert orvanel.encode("3074257BF7194E4000001A85", "SGTIN-96") == [made[0]]
    with pytest.raises(orvanel.Refusal):
        orvanel.encode("urn:epc:tag:sgtin-96:3.0614141.812345.274877906942", "SGTIN-96", count=3)
    with pytest.raises(ValueError):
        orvanel.encode("3074257BF7194E4000001A85", "SGTIN-96", count=0)


def test_an_epc_is_a_value():
    a = orvanel.read("3074257BF7194E4000001A85")
    b = orvanel.read("urn:epc:tag:sgtin-96:3.0614141.812345.6789")
    other = a.with_serial_step(1)
    assert a == b and hash(a) == hash(b) and a != other
    assert len({a, b, other}) == 2
    assert repr(a) == "orvanel.Epc(SGTIN-96, 3074257BF7194E4000001A85)"
    assert a != "3074257BF7194E4000001A85"
    with pytest.raises(TypeError):
        orvanel.Epc()


@pytest.mark.parametrize("text", [v[4] for v in ANNEX_E] + [v[3] for v in TRANSLATOR_PLUS])
def test_pickled_and_copied_the_same(text):
    epc = orvanel.read(text)
    for again in (pickle.loads(pickle.dumps(epc, protocol)) for protocol in (2, pickle.HIGHEST_PROTOCOL)):
        assert type(again) is orvanel.Epc
        assert (again, again.scheme, again.hex, again.fields) == (epc, epc.scheme, epc.hex, epc.fields)
    assert copy.deepcopy(epc) == epc


def test_a_pickle_is_read_again_and_a_damaged_one_refused():
    epc = orvanel.read("3074257BF7194E4000001A85")
    assert epc.__reduce__() == (orvanel.read, ("3074257BF7194E4000001A85",))
    damaged = pickle.dumps(epc).replace(b"3074257BF7194E4000001A85", b"3074257BF7194E4000001A8G")
    with pytest.raises(orvanel.Refusal):
        pickle.loads(damaged)


def test_a_refusal_pickles_with_its_data():
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.read("3074257BF7194E4000001A8G")
    again = pickle.loads(pickle.dumps(refused.value))
    assert (type(again), str(again), again.kind, again.input) == (
        orvanel.Refusal, str(refused.value), refused.value.kind, "3074257BF7194E4000001A8G")


def test_the_functions_pickle_by_name():
    # As Dask sends them to a worker: client.map(orvanel.read, texts).
    for function in (orvanel.read, orvanel.encode, orvanel.convert):
        assert pickle.loads(pickle.dumps(function)) is function
