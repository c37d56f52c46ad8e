"""What the Python tests share: the epc command of the same build (EPC in the environment),
run with a GCP table folder of its own, and hypothesis without a database in the source tree."""

import os
import subprocess

import hypothesis
import pytest

hypothesis.settings.register_profile("orvanel", database=None, deadline=None)
hypothesis.settings.load_profile("orvanel")


@pytest.fixture
def data_home(tmp_path, monkeypatch):
    """An empty XDG data folder, for this test's Python and epc alike."""
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "data"))
    return tmp_path / "data"


@pytest.fixture(scope="session")
def epc():
    """Runs the build's epc with arguments and standard input; its exit code, output and errors.
    No stored GCP table is seen unless the caller's XDG_DATA_HOME gives one."""
    program = os.environ["EPC"]

    def run(*args, stdin="", env=None):
        environment = dict(os.environ, **(env or {}))
        environment.setdefault("XDG_DATA_HOME", "/nonexistent")
        r = subprocess.run([program, *args], input=stdin, capture_output=True, text=True,
                           env=environment)
        return r.returncode, r.stdout, r.stderr

    return run
