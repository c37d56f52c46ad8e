"""A partitioned day of reads decoded in the worker processes of a Dask cluster (two on the
loopback address, as the README's example runs them): orvanel.convert in map_partitions gives
the lines `epc convert` writes for the same reads, in the same order."""

import os

import dask.bag
import orvanel
import pytest
from distributed import Client, LocalCluster

from vectors import ANNEX_E, TRANSLATOR_PLUS


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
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
    future = client.submit(orvanel.read, "3074257BF7194E4000001A8G")
    with pytest.raises(orvanel.Refusal) as refused:
        future.result()
    assert refused.value.kind == orvanel.RefusalKind.UnknownForm
