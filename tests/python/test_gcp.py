"""GS1's GCP length table: parsed, serialised and read back, and stored where the epc command
keeps its own, each reading what the other imported."""

import os
import pickle

import orvanel
import pytest

# GS1's GCPPrefixFormatList in its JSON form: two prefixes, of 7 and 9 digits.
TABLE = b"""{"GCPPrefixFormatList": {"date": "2026-11-30T00:00:00",
  "entry": [{"prefix": "0614141", "gcpLength": 7}, {"prefix": "952114100", "gcpLength": 9}]}}"""
ELEMENTS = "(01)80614141123458(21)6789"


def test_a_table_gives_the_company_prefix_length():
    table = orvanel.GcpTable.parse(TABLE)
    assert (len(table), table.date[:10], table.lookup("0614141123458"), table.lookup("1234567")) == (
        2, "2026-11-30", 7, None)
    again = orvanel.GcpTable.deserialise(table.serialise())
    assert (len(again), again.lookup("952114100001")) == (2, 9)
    epc = orvanel.read(ELEMENTS, scheme="SGTIN-96", filter=3, gcp=table)
    assert epc.hex == "3074257BF7194E4000001A85"
    assert orvanel.convert([ELEMENTS], "tag-uri", scheme="SGTIN-96", gcp=table) == [
        "urn:epc:tag:sgtin-96:0.0614141.812345.6789"]


def test_a_table_pickles_whole():
    # As a Dask worker is sent the table its calls read with.
    table = pickle.loads(pickle.dumps(orvanel.GcpTable.parse(TABLE)))
    assert (len(table), table.date[:10], table.lookup("952114100001")) == (2, "2026-11-30", 9)


@pytest.mark.parametrize("data", [b"", b"<xml/>", b"{}", TABLE[:40], b"\xff\xfe<"])
def test_what_is_not_a_table_is_refused(data):
    with pytest.raises(orvanel.Refusal):
        orvanel.GcpTable.parse(data)
    with pytest.raises(orvanel.Refusal):
        orvanel.GcpTable.deserialise(b"\x00" + data)


def test_import_stores_the_copy_epc_reads(data_home, tmp_path, epc):
    assert orvanel.GcpTable.load() is None
    source = tmp_path / "gcp.json"
    source.write_bytes(TABLE)
    imported = orvanel.GcpTable.import_file(source)
    assert orvanel.GcpTable.store_path() == str(data_home / "orvanel" / "gcp-prefixes.bin")
    assert os.listdir(data_home / "orvanel") == ["gcp-prefixes.bin"]  # no temporary left
    assert len(imported) == 2 and len(orvanel.GcpTable.load()) == 2
    code, out, _ = epc("gcp", "show", env={"XDG_DATA_HOME": str(data_home)})
    assert code == 0 and "entries\t2\n" in out
    code, out, _ = epc("convert", "--to", "hex", "--scheme", "SGTIN-96", "--filter", "3", ELEMENTS,
                       env={"XDG_DATA_HOME": str(data_home)})
    assert (code, out) == (0, "3074257BF7194E4000001A85\n")


def test_load_reads_the_copy_epc_imported(data_home, tmp_path, epc):
    source = tmp_path / "gcp.json"
    source.write_bytes(TABLE.replace(b"952114100", b"952114"))
    code, _, errors = epc("gcp", "import", str(source), env={"XDG_DATA_HOME": str(data_home)})
    assert code == 0, errors
    table = orvanel.GcpTable.load()
    assert (table.lookup("952114100001"), table.lookup("0614141123458")) == (9, 7)


def test_a_failed_import_keeps_the_copy(data_home, tmp_path):
    source = tmp_path / "gcp.json"
    source.write_bytes(TABLE)
    orvanel.GcpTable.import_file(source)
    source.write_bytes(b"not a table")
    with pytest.raises(orvanel.Refusal):
        orvanel.GcpTable.import_file(source)
    with pytest.raises(FileNotFoundError):
        orvanel.GcpTable.import_file(tmp_path / "missing.json")
    assert len(orvanel.GcpTable.load()) == 2


def test_what_is_no_regular_file_or_too_large_is_refused_at_once(data_home, tmp_path):
    source = tmp_path / "gcp.json"
    source.write_bytes(TABLE)
    orvanel.GcpTable.import_file(source)
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    big = tmp_path / "big.xml"
    with open(big, "wb") as f:
        f.truncate(64 * 1024 * 1024 + 1)  # sparse, one byte past the cap
    for path, said in (("/dev/zero", "not a regular file"), (fifo, "not a regular file"),
                       (big, "more than the 67108864")):
        with pytest.raises(OSError, match=said):
            orvanel.GcpTable.import_file(path)
    assert len(orvanel.GcpTable.load()) == 2


def test_a_damaged_copy_is_refused(data_home):
    (data_home / "orvanel").mkdir(parents=True)
    (data_home / "orvanel" / "gcp-prefixes.bin").write_bytes(b"damaged")
    with pytest.raises(orvanel.Refusal):
        orvanel.GcpTable.load()


def test_the_store_follows_the_xdg_rules(monkeypatch):
    monkeypatch.setenv("HOME", "/home/someone")
    for xdg in ("", "relative/path"):
        monkeypatch.setenv("XDG_DATA_HOME", xdg)
        assert orvanel.GcpTable.store_path() == "/home/someone/.local/share/orvanel/gcp-prefixes.bin"
    monkeypatch.delenv("XDG_DATA_HOME")
    monkeypatch.setenv("HOME", "")
    with pytest.raises(OSError):
        orvanel.GcpTable.store_path()
