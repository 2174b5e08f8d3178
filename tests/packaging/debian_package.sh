#!/usr/bin/env bash
# The Debian package of a built tree: the files it must hold, dependencies worked out from the
# shared libraries, no lintian error, a valid desktop entry and valid AppStream metadata.
# Usage: debian_package.sh BUILD_DIR. Exit 77 (skipped) when a tool to check with is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack could not make the package"
fi
debs=("$work"/plainledger_*.deb)
[ -f "${debs[0]}" ] || fail "no plainledger_*.deb made"
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
id=org.plainledger.Bookkeeper
expected=(
  /usr/bin/plainledger /usr/bin/plainledger-cli /usr/bin/DADOzuvide
  /usr/share/applications/$id.desktop
  /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg
  /usr/share/man/man1/plainledger.1.gz /usr/share/man/man1/plainledger-cli.1.gz
  /usr/share/man/man1/DADOzuvide.1.gz
  /usr/share/doc/plainledger/copyright /usr/share/doc/plainledger/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
# Nothing outside /usr, nothing of the build or the tests.
if grep -v '^/usr/' "$work/files" | grep -qv '^/$'; then fail "files outside /usr"; fi
if grep -Eq 'test|gtest|bench' "$work/files"; then fail "test or benchmark files in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in 'libc6 (>=' libwxgtk3.2 libxlsxwriter 'libstdc++6'; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib"
done

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop entry"
grep -qx 'Categories=Office;Finance;' "$work/root/usr/share/applications/$id.desktop" ||
  fail "desktop entry categories"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "AppStream metadata"
for size in 16 48 256; do
  file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
    grep -q "PNG image data, $size x $size" || fail "icon of ${size}x${size} is not that size"
done
zcat "$work/root/usr/share/man/man1/plainledger.1.gz" | grep -q 'XDG_DATA_HOME' ||
  fail "the manual page does not say where the books live"

# lintian: errors fail; warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v '^running with root' "$work/lintian" || true
if grep -q '^E:' "$work/lintian"; then fail "lintian found errors"; fi
echo "ok"
