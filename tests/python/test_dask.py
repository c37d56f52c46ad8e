"""A partitioned day of reads decoded in the worker processes of a Dask cluster (two on the
loopback address, as the README's example runs them): orvanel.convert in map_partitions gives
the lines `epc convert` writes for the same reads, in the same order."""

import os
import re

import dask.bag
import orvanel
import pytest
from distributed import Client, LocalCluster

from vectors import ANNEX_E, TRANSLATOR_PLUS


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True, host="127.0.0.1",
                      dashboard_address="127.0.0.1:0") as cluster, Client(cluster) as client:
        yield client


def reads(n):
    """n reads: hex of every scheme, serials stepped, a bad read every 97th."""
    good = [orvanel.read(v[4]) for v in ANNEX_E] + [orvanel.read(v[3]) for v in TRANSLATOR_PLUS]
    out = []
    for i in range(n):
        epc = good[i % len(good)]
        try:
            epc = epc.with_serial_step(i)
        except orvanel.Refusal:
            pass
        out.append("30" if i % 97 == 5 else epc.hex)
    return out


def test_map_partitions_on_two_workers_writes_what_epc_writes(client, epc):
    lines = reads(20_000)
    partitions = dask.bag.from_sequence(lines, npartitions=8)
    decoded = partitions.map_partitions(
        lambda part: orvanel.convert(part, "tag-uri", errors="none")).compute()
    code, out, errors = epc("convert", "--to", "tag-uri", stdin="".join(l + "\n" for l in lines))
    assert len(decoded) == len(lines)
    assert [d for d in decoded if d is not None] == out.splitlines()
    assert decoded.count(None) == errors.count("\n") > 0 and code == 1
    # The work was done by two processes that are not this one, each with the module imported.
    pids = client.run(lambda: (os.getpid(), "orvanel" in __import__("sys").modules))
    assert len(pids) == 2 and all(p != os.getpid() and imported for p, imported in pids.values())


def test_epcs_and_refusals_travel_between_processes(client):
    epcs = [orvanel.read(v[4]) for v in ANNEX_E]
    assert client.gather(client.map(lambda e: orvanel.read(e.to("tag-uri")), epcs)) == epcs
    table = orvanel.GcpTable.parse(
        b'{"GCPPrefixFormatList": {"date": "2026-11-30T00:00:00", '
        b'"entry": [{"prefix": "0614141", "gcpLength": 7}]}}')
    assert client.submit(lambda t: orvanel.convert(["(01)80614141123458(21)6789"], "hex",
                                                   scheme="SGTIN-96", filter=3, gcp=t),
                         table).result() == ["3074257BF7194E4000001A85"]
    future = client.submit(orvanel.read, "3074257BF7194E4000001A8G")
    with pytest.raises(orvanel.Refusal) as refused:
        future.result()
    assert refused.value.kind == orvanel.RefusalKind.UnknownForm


def python_examples():
    """The README's Python examples, in its order."""
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md")) as f:
        return re.findall(r"```python\n(.*?)```", f.read(), re.S)


def test_the_readmes_examples_run_as_they_say(tmp_path, monkeypatch, epc, capsys):
    first, cluster = python_examples()
    exec(first, {})
    assert capsys.readouterr().out == "RefusalKind.UnknownForm 0 " + (
        "is no EPC form: hex, bits, a urn:epc: URI, an element string, a Digital Link, AI JSON or "
        "a bare identifier\n")
    lines = reads(5_000)
    (tmp_path / "reads.hex").write_text("".join(l + "\n" for l in lines))
    monkeypatch.chdir(tmp_path)
    names = {}
    exec(cluster, names)
    _, out, _ = epc("convert", "--to", "tag-uri", stdin="".join(l + "\n" for l in lines))
    assert [u for u in names["uris"] if u is not None] == out.splitlines()
    assert len(names["uris"]) == len(lines)
