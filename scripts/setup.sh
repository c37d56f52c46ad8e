#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need.
# Idempotent: when everything is present it only checks and returns at once.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev
  xvfb xauth xdotool xclip imagemagick fonts-noto-cjk fonts-wqy-microhei
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node.js may come from another packaging that bundles npm, so look for the
# commands rather than for Debian's package names.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The independent GS1 library the differential test compares against, pinned
# by its lockfile, installed into the build tree.
here=$(cd "$(dirname "$0")/.." && pwd)
oracle="$here/build/oracle"
if ! cmp -s "$here/tests/oracle/package-lock.json" "$oracle/package-lock.json" ||
   [ ! -d "$oracle/node_modules/epc-tds" ]; then
  mkdir -p "$oracle"
  cp "$here/tests/oracle/package.json" "$here/tests/oracle/package-lock.json" "$oracle/"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
