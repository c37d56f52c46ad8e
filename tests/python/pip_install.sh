#!/usr/bin/env bash
# pip install --no-build-isolation of the source tree into a virtual environment made from
# Debian's Python with its system packages, downloading nothing (--no-index), as a user of a
# fresh clone would; then the package imported from the environment, outside any tree, and
# the suite's API and vector tests run against it.
# Usage: pip_install.sh SOURCE WORK
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/src"
# The tree as a clone has it: the files git knows, committed or not, and none it ignores (out
# of a checkout, everything but the build trees).
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --ignore-failed-read -T - -cf - | tar -C "$work/src" -xf -
else
  tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$work/src" -xf -
fi
[ -f "$work/src/pyproject.toml" ] || { echo "FAIL: no copy of the tree" >&2; exit 1; }
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-build-isolation --no-index --no-deps "$work/src"
cd /
env -u PYTHONPATH "$work/venv/bin/python" -c '
import sys, orvanel
assert orvanel.__file__.startswith(sys.argv[1]), orvanel.__file__
print(orvanel.read("3074257BF7194E4000001A85").to("tag-uri"))
' "$work/venv" | grep -qx "urn:epc:tag:sgtin-96:3.0614141.812345.6789"
env -u PYTHONPATH PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" -m pytest -q -p no:cacheprovider \
  "$source_dir/tests/python/test_api.py" "$source_dir/tests/python/test_read.py"
