"""No call keeps memory: a million reads and forms, refusals raised and caught, and converts,
with the process's resident size the same after as before."""

import os

import orvanel

SGTIN = "3074257BF7194E4000001A85"


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def calls(n):
    for _ in range(n):
        epc = orvanel.read(SGTIN)
        epc.to("tag-uri")
    for _ in range(n // 10):
        try:
            orvanel.read("urn:epc:tag:sgtin-96:3.0614141.812345.274877906944")
        except orvanel.Refusal:
            pass
        epc.fields
        epc.ais()
        epc.with_serial_step(1)
    for _ in range(n // 100):
        orvanel.convert([SGTIN, "30"] * 10, "digital-link", errors="none")


def test_a_million_calls_keep_no_memory():
    calls(100_000)  # the allocator's and the interpreter's own pools filled first
    before = resident_bytes()
    calls(1_000_000)
    # Eight bytes kept a call would be 8 MB.
    assert resident_bytes() - before < 4 << 20
