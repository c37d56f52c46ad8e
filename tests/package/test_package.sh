#!/usr/bin/env bash
# The Debian packages as a user gets them: the ones make package built (orvanel,
# liborvanel2, liborvanel-dev, python3-orvanel), unpacked with dpkg-deb -x into a folder of
# their own (never installed), checked by lintian, the freedesktop.org and
# AppStream validators and hardening-check, both programs run from the unpacked
# tree, and the library's examples built against it and run. Each case is one
# ctest test; `unpack` unpacks for the rest.
#
# Usage: test_package.sh unpack|lintian|files|hardening|cli|library|python|window
# Environment: DEB_DIR (where make package left the .deb), WORK (the folder
# to unpack into), VERSION, APP_ID, SGTIN96 (the build tree's sgtin96),
# UI_TESTS (the window tests, whose real-program tests run the unpacked one),
# SOURCE (the source tree, whose examples the library case builds).
set -euo pipefail

root="$WORK/root"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

packages=(orvanel liborvanel2 liborvanel-dev python3-orvanel)

# the_deb [PACKAGE]: the .deb of the package, orvanel's by default.
the_deb() {
  local deb="$DEB_DIR/${1:-orvanel}_${VERSION}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { echo "no $deb: make package builds it" >&2; exit 1; }
  echo "$deb"
}

case_unpack() {
  rm -rf "$WORK"
  mkdir -p "$WORK"
  local deb
  deb=$(the_deb)
  expect_eq "package version" "$(dpkg-deb -f "$deb" Version)" "$VERSION"
  # The Chinese interface font comes with the package; the Qt libraries are
  # found from the binaries.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in fonts- libqt6widgets6 libc6; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
  done
  # orvanel links the codec statically; the development files need the very library they are of.
  [[ "$depends" != *liborvanel* ]] || fail "orvanel depends on the library: $depends"
  expect_eq "liborvanel-dev's Depends" "$(dpkg-deb -f "$(the_deb liborvanel-dev)" Depends)" \
    "liborvanel2 (= $VERSION)"
  expect_eq "liborvanel2's shlibs" "$(dpkg-deb -I "$(the_deb liborvanel2)" shlibs)" \
    "liborvanel 2 liborvanel2 (= $VERSION)"
  # The Python module links the codec statically too, and serves Debian's python3 of its version.
  depends=$(dpkg-deb -f "$(the_deb python3-orvanel)" Depends)
  local python
  python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  [[ "$depends" == *"python3 (>= $python~), python3 (<< "* ]] || fail "python3-orvanel's Depends: $depends"
  [[ "$depends" != *liborvanel* ]] || fail "python3-orvanel depends on the library: $depends"
  local package
  for package in "${packages[@]}"; do
    dpkg-deb -x "$(the_deb "$package")" "$root"
  done
}

case_lintian() {
  # Warnings count too: the packages have none today.
  local package
  for package in "${packages[@]}"; do
    lintian --fail-on error,warning --info "$(the_deb "$package")" || fail "lintian: $package"
  done
}

case_files() {
  local share="$root/usr/share"
  desktop-file-validate "$share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
  grep -q "<release version=\"$VERSION\"" "$share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the metainfo's release is not $VERSION"

  # The entry starts a program of the package and shows the package's icon.
  local entry="$share/applications/$APP_ID.desktop" program
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -n "$program" ] && [ -f "$root/usr/bin/$program" ] && [ -x "$root/usr/bin/$program" ] ||
    fail "Exec=$program is not in usr/bin"
  expect_eq "the entry's icon" "$(sed -n 's/^Icon=//p' "$entry")" "$APP_ID"

  [ -f "$share/icons/hicolor/scalable/apps/$APP_ID.svg" ] || fail "no scalable icon"
  local dir size
  for dir in "$share"/icons/hicolor/*x*; do
    size=${dir##*/}
    file -b "$dir/apps/$APP_ID.png" | grep -q "PNG image data, ${size/x/ x }," ||
      fail "$dir/apps/$APP_ID.png is not a $size PNG"
  done
  [ -f "$share/icons/hicolor/16x16/apps/$APP_ID.png" ] || fail "no 16 px icon"
  [ -f "$share/icons/hicolor/256x256/apps/$APP_ID.png" ] || fail "no 256 px icon"

  # epc's completions, where bash-completion and zsh look for them, load and
  # offer its commands.
  local bash_completion="$share/bash-completion/completions/epc" zsh_completion="$share/zsh/vendor-completions/_epc"
  [ -f "$bash_completion" ] || fail "no bash completion for epc"
  [ -f "$zsh_completion" ] || fail "no zsh completion for epc"
  local offered
  offered=$(bash -c 'source "$1"; COMP_WORDS=(epc con); COMP_CWORD=1; _epc; echo "${COMPREPLY[*]}"' _ "$bash_completion") ||
    fail "the bash completion does not load"
  expect_eq "bash completes 'epc con'" "$offered" "convert"
  offered=$(bash -c 'source "$1"; COMP_WORDS=(epc encode --scheme SGTIN-9); COMP_CWORD=3; _epc; echo "${COMPREPLY[*]}"' _ "$bash_completion")
  expect_eq "bash completes a scheme" "$offered" "SGTIN-96"
  offered=$(bash -c 'source "$1"; COMP_WORDS=(epc convert --to digital); COMP_CWORD=3; _epc; echo "${COMPREPLY[*]}"' _ "$bash_completion")
  expect_eq "bash completes a form" "$offered" "digital-link"

  # The licence, in Debian's machine-readable copyright and in the metainfo.
  local copyright package
  for package in "${packages[@]}"; do
    copyright="$share/doc/$package/copyright"
    grep -qx "License: Apache-2.0" "$copyright" || fail "$copyright names no Apache-2.0 licence"
    grep -q "/usr/share/common-licenses/Apache-2.0" "$copyright" ||
      fail "$copyright does not point to Debian's Apache-2.0 text"
  done
  grep -q "<project_license>Apache-2.0</project_license>" "$share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the metainfo names no Apache-2.0 project licence"

  # Every web address the package ships (its control fields, texts and
  # compressed pages) leads to a site that exists.
  local host
  for host in $( (dpkg-deb -f "$(the_deb)"
    find "$root" -type f -name '*.gz' -exec zcat {} +
    find "$root" -type f ! -name '*.gz' -exec grep -hI . {} +) |
    grep -oE 'https?://[^/"<> )'"'"',]+' | sed -E 's|https?://||' | sort -u); do
    case "$host" in
      www.apache.org | www.debian.org | www.gs1.org | id.gs1.org | www.w3.org) ;;
      *) fail "the package points to $host" ;;
    esac
  done

  # Manual pages: the version in their header, and no complaint from groff.
  local page warnings
  for page in orvanel sgtin96 epc; do
    page="$share/man/man1/$page.1.gz"
    zcat "$page" | grep -m1 "^\.TH" | grep -q "\"Orvanel $VERSION\"" || fail "$page does not name version $VERSION"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
}

# Every program the package installs is built as Debian hardens its own: PIE,
# stack protector, fortified libc calls, read-only relocations bound at once,
# stack clash protection. Not control-flow protection: Debian 12 does not build
# with it, and its C library's start-up files, linked into every program, lack
# it.
case_hardening() {
  local programs=() file
  while IFS= read -r -d '' file; do
    [[ "$(file -b "$file")" == ELF*executable* ]] && programs+=("$file")
  done < <(find "$root" -type f -print0)
  local name
  for name in orvanel sgtin96 epc; do
    [[ " ${programs[*]##*/} " == *" $name "* ]] || fail "$name is not among the programs checked"
  done
  hardening-check --nocfprotection "${programs[@]}" || fail "hardening-check"
  # The shared library is built with the same flags, but its copies go into buffers whose size
  # only the caller knows, so no call can be fortified and the checker would find none.
  local library=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/liborvanel.so.2.0.0
  [ -f "$library" ] || fail "no $library"
  hardening-check --nocfprotection --nofortify "$library" ||
    fail "hardening-check of the library"
}

case_cli() {
  local sgtin96="$root/usr/bin/sgtin96" epc=30340131C8616E40112A8801
  # "sgtin96 1.0", or with the project's name between, "sgtin96 (Orvanel) 1.0".
  local version
  version=$("$sgtin96" --version | head -1) || fail "sgtin96 --version failed"
  [[ "$version" == sgtin96\ * && "$version" == *" $VERSION" ]] ||
    fail "sgtin96 --version printed '$version', not its name and version $VERSION"
  local decoded
  decoded=$("$sgtin96" decode "$epc") || fail "sgtin96 decode $epc failed"
  [[ "$decoded" == *288000001* ]] || fail "sgtin96 decode $epc printed: $decoded"
  expect_eq "unpacked against built sgtin96 decode" "$decoded" "$("$SGTIN96" decode "$epc")"
}

# The library as its users get it: the examples built against the unpacked headers, pkg-config
# file and CMake package, and run on the unpacked liborvanel.so.2.
case_library() {
  bash "$SOURCE/tests/library/installed.sh" "$SOURCE" --root "$root" || fail "the installed examples"
}

# The module as Debian's python3 finds it once the package is installed: from the unpacked
# dist-packages alone, reading an EPC and answering as the build's epc does.
case_python() {
  local packages_dir="$root/usr/lib/python3/dist-packages"
  local out
  out=$(cd / && env -i PATH=/usr/bin:/bin PYTHONPATH="$packages_dir" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -c '
import sys, orvanel
assert orvanel.__file__.startswith(sys.argv[1]), orvanel.__file__
epc = orvanel.read("3074257BF7194E4000001A85")
print(orvanel.__version__, epc.to("tag-uri"), orvanel.convert(["30"], "hex", errors="none"))
try:
    orvanel.read("30")
except orvanel.Refusal as refused:
    print(refused)
' "$packages_dir") || fail "import orvanel from the unpacked package"
  expect_eq "the unpacked module" "$out" \
    "$VERSION urn:epc:tag:sgtin-96:3.0614141.812345.6789 [None]
length 2 is not 24"
  local extension
  extension=$(find "$packages_dir/orvanel" -name '_orvanel.*.so')
  expect_eq "the extension's exports" \
    "$(nm -D --defined-only "$extension" | awk '{print $3}' | tr '\n' ' ')" "PyInit__orvanel "
  hardening-check --nocfprotection --nofortify "$extension" || fail "hardening-check of the module"
}

case_window() {
  local orvanel="$root/usr/bin/orvanel"
  expect_eq "orvanel --version" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$orvanel" --version)" "orvanel $VERSION"
  # Its own screenshot: the build tree's smoke test may be running beside it.
  ORVANEL_GUI_PROGRAM="$orvanel" ORVANEL_SMOKE_SCREENSHOT="$WORK/orvanel-smoke.png" \
    "$UI_TESTS" --gtest_filter='RealProgram.*:ProgramStart.*' || fail "the window's real-program tests"
}

"case_$1"
[ "$failures" -eq 0 ]
