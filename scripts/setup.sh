#!/usr/bin/env bash
# Installs the Debian packages a task needs; each task also gets those of the
# ones above it:
#   run      build and open the window (make run)
#   package  build the Debian package (make package)
#   all      the whole suite, the benchmarks and the fuzzers (make test),
#            and the pinned npm oracles the oracle tests compare with; the Python
#            package's tests with pytest, hypothesis and Dask, and its pip install
# and, each on its own,
#   format   clang-format alone (make format, make check-format)
#   docs     Doxygen alone, for the API reference (make docs)
# Usage: scripts/setup.sh [run|package|all|format|docs]  (default all)
# Idempotent: when everything is present it only checks and returns at once.
set -euo pipefail

task=${1:-all}
case "$task" in
  run | package | all | format | docs) ;;
  *) echo "usage: $0 [run|package|all|format|docs]" >&2; exit 2 ;;
esac

# The compiler, the build tools (Python runs the generator of the codec's GS1
# tables), RapidJSON (the codec's JSON reader), Qt and the window's Chinese font.
packages=(
  g++ cmake ninja-build pkg-config make python3 rapidjson-dev
  qt6-base-dev qt6-translations-l10n libgl-dev
  fonts-noto-cjk fonts-wqy-microhei
)
# Formatting needs nothing but clang-format.
if [ "$task" = format ]; then
  packages=(clang-format)
fi
# The API reference needs nothing but Doxygen.
if [ "$task" = docs ]; then
  packages=(doxygen)
fi
if [ "$task" = package ] || [ "$task" = all ]; then
  # The command line parses its options with CLI11. The icons are rendered at
  # build time; CPack finds the package's dependencies with dpkg-shlibdeps,
  # which needs file.
  packages+=(libcli11-dev librsvg2-bin dpkg-dev file)
  # The Python package is bound with pybind11 for Debian's own Python 3.
  packages+=(python3-dev pybind11-dev)
fi
if [ "$task" = all ]; then
  # devscripts is the one Debian package with hardening-check; abigail-tools has abidw and
  # abidiff, which hold liborvanel's ABI to its record.
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool xclip imagemagick dbus-daemon
    lintian desktop-file-utils appstream man-db devscripts
    clang libclang-rt-14-dev clang-format doxygen
    abigail-tools
    python3-pytest python3-hypothesis python3-dask python3-distributed
    python3-venv python3-setuptools python3-wheel
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node.js may come from another packaging that bundles npm, so look for the
# commands rather than for Debian's package names.
if [ "$task" = all ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "$task" = all ] || exit 0

# The independent GS1 libraries the oracle tests compare against (epc-tds,
# digital-link.js), pinned
# by its lockfile, installed into the build tree.
here=$(cd "$(dirname "$0")/.." && pwd)
oracle="$here/build/oracle"
if ! cmp -s "$here/tests/oracle/package-lock.json" "$oracle/package-lock.json" ||
   [ ! -d "$oracle/node_modules/epc-tds" ] || [ ! -d "$oracle/node_modules/digital-link.js" ]; then
  mkdir -p "$oracle"
  cp "$here/tests/oracle/package.json" "$here/tests/oracle/package-lock.json" "$oracle/"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
