"""orvanel.convert(): results in the texts' order whatever the threads, the first refusal raised
or each refused text as None, the same lines as `epc convert` writes, and the GIL released."""

import threading
import time

import orvanel
import pytest

from vectors import ANNEX_E, TRANSLATOR_PLUS

SGTIN = "3074257BF7194E4000001A85"
GOOD = [v[4] for v in ANNEX_E] + [v[3] for v in ANNEX_E] + [v[3] for v in TRANSLATOR_PLUS]
BAD = ["", "30", "xyz", "urn:epc:tag:sgtin-96:8.0614141.812345.6789", "é", "\ud800"]


def mixed(n):
    """n texts, good ones of every scheme and form with a bad one every seventh, as (text, is it
    good)."""
    out = []
    for i in range(n):
        if i % 7 == 3:
            out.append((BAD[i % len(BAD)], False))
        else:
            out.append((GOOD[i % len(GOOD)], True))
    return out


@pytest.mark.parametrize("n", [0, 1, 2047, 2048, 2049, 50_000])
def test_results_in_order_with_none_for_each_refused(n):
    items = mixed(n)
    got = orvanel.convert((text for text, _ in items), "hex", errors="none")  # a generator
    assert len(got) == n
    for (text, good), result in zip(items, got):
        assert result == (orvanel.read(text).hex if good else None), text


def test_the_first_refused_raises_across_runs():
    texts = [SGTIN] * 10_000
    texts[9_000] = "30"
    texts[4_100] = "xyz"  # in another run than the later one, which a thread may reach first
    with pytest.raises(orvanel.Refusal) as refused:
        orvanel.convert(texts, "tag-uri")
    assert (refused.value.input, refused.value.kind) == ("xyz", orvanel.RefusalKind.UnknownForm)
    gid = ["urn:epc:tag:gid-96:31415.271828.1414"]
    with pytest.raises(orvanel.Refusal, match="^GID-96 has no ai-json form$"):
        orvanel.convert([SGTIN] + gid, "ai-json")
    assert orvanel.convert(gid + [SGTIN], "ai-json", errors="none") == [
        None, '{"01":"80614141123458","21":"6789"}']


def test_options_apply_to_every_text():
    elements = ["(01)80614141123458(21)6789", "(01)80614141123458(21)6790"]
    assert orvanel.convert(elements, "tag-uri", scheme="SGTIN-96", filter=1,
                           company_prefix_length=7) == [
        "urn:epc:tag:sgtin-96:1.0614141.812345.6789", "urn:epc:tag:sgtin-96:1.0614141.812345.6790"]
    assert orvanel.convert([SGTIN], "digital-link", dl_stem="https://example.com") == [
        "https://example.com/01/80614141123458/21/6789"]


@pytest.mark.parametrize("form", orvanel.FORMS)
def test_the_same_lines_as_epc_convert(form, epc):
    texts = [text for text, _ in mixed(3_000)]
    # epc passes over an empty line, where convert keeps a place for every text (a refused one).
    lines = [t for t in texts if t and "\ud800" not in t]
    code, out, errors = epc("convert", "--to", form, "--company-prefix-length", "7",
                            stdin="".join(line + "\n" for line in lines))
    got = orvanel.convert(lines, form, company_prefix_length=7, errors="none")
    assert out.splitlines() == [g for g in got if g is not None]
    assert errors.count("\n") == got.count(None) and code == (1 if None in got else 0)


def test_other_threads_run_during_a_long_convert():
    # Digital Links, slow to read and quick to write as hex: the work without the GIL is most of
    # the call.
    link = "https://id.gs1.org/01/80614141123458/21/6789?17=261231"
    texts = [link] * 400_000
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.perf_counter())

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        time.sleep(0.01)
        start = time.perf_counter()
        result = orvanel.convert(texts, "hex", company_prefix_length=7, errors="none")
        end = time.perf_counter()
    finally:
        stop.set()
        ticker.join()
    assert result[-1] is not None and result[-1] == result[0]
    during = [start] + [t for t in ticks if start < t < end] + [end]
    # A convert that held the GIL would silence the ticker for the whole call.
    longest_silence = max(b - a for a, b in zip(during, during[1:]))
    assert longest_silence < 0.5 * (end - start), (longest_silence, end - start)
