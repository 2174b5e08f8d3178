#!/usr/bin/env bash
# An installed program: cmake --install into a temporary prefix whose bin folder cannot be
# written. The command-line tool keeps the books in $XDG_DATA_HOME/plainledger and reads them
# back; the desktop program opens the same books, a second copy started on them shows the
# "*** ERROR ***" box and ends, and a crash report lands beside the books.
# Usage: installed_layout.sh BUILD_DIR SAMPLE_QIF. Exit 77 (skipped) when a tool is missing.
# Run as root, the programs run as the user nobody: root can write any folder.
set -euo pipefail
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# A virtual display of its own that any user may reach.
if [ -z "${PL_IN_XVFB:-}" ]; then
  PL_IN_XVFB=1 exec xvfb-run -a -s "-ac -screen 0 1280x800x24" "$(realpath "$0")" "$@"
fi
unset XAUTHORITY
build=$(cd "$1" && pwd)
sample=$(realpath "$2")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/plainledger-cli" ] || fail "plainledger-cli not installed"
mkdir -p "$work/home" "$work/xdg"
cp "$sample" "$work/sample.qif"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home" "$work/xdg" "$work/sample.qif"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod a-w "$prefix/bin"
books=$work/xdg/plainledger

# The environment of a user session: nothing of the test's own.
session=(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/xdg"
  LANG=C.UTF-8 DISPLAY="$DISPLAY" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "${as_user[@]}")
run() { "${session[@]}" "$@"; }

cd "$work"
run plainledger-cli import-qif sample.qif >"$work/out" 2>&1 || { cat "$work/out"; fail "import"; }
[ -f "$books/Database/WODA.zubdb" ] || fail "the books are not in \$XDG_DATA_HOME/plainledger"
for sub in Reports Backup; do [ -d "$books/$sub" ] || fail "no $sub folder beside the books"; done
[ "$(ls "$prefix/bin" | sort | tr '\n' ' ')" = "DADOzuvide plainledger plainledger-cli " ] ||
  fail "something was written into the program's folder: $(ls "$prefix/bin")"
run plainledger-cli list accounts >"$work/out" 2>&1 || { cat "$work/out"; fail "list"; }
grep -q 'Business Bank' "$work/out" || fail "the tool does not read the books back: $(cat "$work/out")"

# Without XDG_DATA_HOME, ~/.local/share/plainledger.
env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work/home" "${as_user[@]}" plainledger-cli init \
  >"$work/out" 2>&1 || { cat "$work/out"; fail "init without XDG_DATA_HOME"; }
[ -f "$work/home/.local/share/plainledger/Database/WODA.zubdb" ] ||
  fail "without XDG_DATA_HOME the books are not in ~/.local/share/plainledger"

[ -x "$prefix/bin/plainledger" ] || { echo "ok (no desktop program built)"; exit 0; }

# Waits up to 30 s for a top-level window whose name matches; prints its id.
window() {
  for _ in $(seq 300); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Started straight from this shell, so that $! is the program itself (env and setpriv exec it).
"${session[@]}" plainledger >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
window '^Plain Ledger Bookkeeper$' >/dev/null || { cat "$work/first.log"; fail "the program shows no window"; }
kill -0 "$first" || fail "the program ended"

# The books are in use: a second copy says so and ends, the tool refuses them.
"${session[@]}" plainledger >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
window '^\*\*\* ERROR \*\*\*$' >/dev/null || { cat "$work/second.log"; fail "no error box for the second copy"; }
kill -0 "$first" || fail "the first copy ended"
kill -KILL "$second"
if run plainledger-cli list accounts >"$work/out" 2>&1; then fail "the tool opened books in use"; fi
grep -q 'in use by another running copy of the program' "$work/out" ||
  fail "the tool does not say the books are in use: $(cat "$work/out")"

# A crash report goes beside the books, not beside the executable.
kill -SEGV "$first"
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
[ -s "$books/TAVO_Error.log" ] || fail "no TAVO_Error.log beside the books"
grep -q 'ExceptionCode' "$books/TAVO_Error.log" || fail "TAVO_Error.log without its report"
[ ! -e "$prefix/bin/TAVO_Error.log" ] || fail "TAVO_Error.log beside the executable"

# Once the program is gone the tool reads the books again.
run plainledger-cli list accounts >"$work/out" 2>&1 || { cat "$work/out"; fail "books left locked"; }
echo "ok"
