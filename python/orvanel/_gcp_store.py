"""The stored copy of GS1's GCP length table, the one the epc command keeps.

GS1 publishes the table monthly and it is not ours to ship: a user imports the
XML or JSON file they downloaded, and the compact copy is kept at
$XDG_DATA_HOME/orvanel/gcp-prefixes.bin (an unset, empty or relative
XDG_DATA_HOME counts as absent, as the XDG Base Directory rules say), else at
$HOME/.local/share/orvanel/gcp-prefixes.bin. `epc gcp import FILE` writes the
same file, and `epc gcp show` describes it.
"""

import fcntl
import os
import secrets
import string

from ._orvanel import GcpTable

_FILE_NAME = "gcp-prefixes.bin"
# The temporary file's suffix, as epc names its own: six letters or digits after a dot, which
# an import that finds one unlocked and a minute old removes, whichever of the two left it.
_SUFFIX_LETTERS = string.ascii_letters + string.digits


def store_path() -> str:
    """Where the stored copy lives (it may not exist yet).

    Raises OSError when neither XDG_DATA_HOME nor HOME gives a folder.
    """
    xdg = os.environ.get("XDG_DATA_HOME", "")
    if xdg and os.path.isabs(xdg):
        return os.path.join(xdg, "orvanel", _FILE_NAME)
    home = os.environ.get("HOME", "")
    if not home:
        raise OSError("no folder for the GCP table: neither XDG_DATA_HOME nor HOME is set")
    return os.path.join(home, ".local", "share", "orvanel", _FILE_NAME)


def import_file(path: "str | os.PathLike[str]") -> GcpTable:
    """Reads GS1's table (the GCPPrefixFormatList, XML or JSON) from path, checks it
    whole, and stores its compact copy where the epc command keeps its own, replacing
    the old one atomically: whatever fails, the old copy stays.

    Returns the table. Raises orvanel.Refusal when the file is not GS1's table, and
    OSError when it cannot be read or the copy cannot be written.
    """
    with open(path, "rb") as source:
        table = GcpTable.parse(source.read())
    compact = table.serialise()
    target = store_path()
    folder = os.path.dirname(target)
    os.makedirs(folder, exist_ok=True)
    while True:
        temporary = target + "." + "".join(secrets.choice(_SUFFIX_LETTERS) for _ in range(6))
        try:
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o644)
            break
        except FileExistsError:
            continue
    try:
        # Locked while it lives, so that no other import takes it for one left by a killed one.
        fcntl.flock(fd, fcntl.LOCK_EX)
        with os.fdopen(os.dup(fd), "wb") as out:
            out.write(compact)
            out.flush()
            os.fchmod(out.fileno(), 0o644)
            os.fsync(out.fileno())
        with open(temporary, "rb") as back:
            if back.read() != compact:
                raise OSError(f"read back differs: {temporary}")
        os.rename(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise
    finally:
        os.close(fd)
    # The rename itself survives a crash once the folder is synced.
    directory = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(directory)
    finally:
        os.close(directory)
    return table


def load() -> "GcpTable | None":
    """The stored copy that GcpTable.import_file() or `epc gcp import` wrote, or None
    when there is none.

    Raises orvanel.Refusal when the copy is damaged (import the table again), and
    OSError when it cannot be read.
    """
    try:
        with open(store_path(), "rb") as stored:
            data = stored.read()
    except FileNotFoundError:
        return None
    return GcpTable.deserialise(data)
