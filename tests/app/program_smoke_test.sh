#!/usr/bin/env bash
# Runs the built program on a private X server, as a student would start it:
#   program_smoke_test.sh <Keyloom> <x11_close_window>
# A window titled "Vantrel" appears; a second start exits 0 within 5 s and
# leaves one window; closing the window ends the program with code 0 and
# leaves no crash record. Everything the program writes goes to a temporary
# home folder.
set -euo pipefail
program=${1:?program}
closer=${2:?close helper}

if [ "${KEYLOOM_SMOKE_INSIDE:-}" != 1 ]; then
    for tool in xvfb-run xwininfo xprop; do
        command -v "$tool" >/dev/null || { echo "smoke test needs $tool (scripts/common.sh installs it)"; exit 1; }
    done
    export KEYLOOM_SMOKE_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
# The single-instance segment and socket live in the temporary folder: a
# private one keeps this run apart from a copy the same user runs meanwhile.
export TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

windows() { xwininfo -root -children 2>/dev/null | grep -c '"Vantrel"' || true; }
fail() { echo "FAIL: $*"; exit 1; }

"$program" & pid=$!
for _ in $(seq 100); do
    [ "$(windows)" -ge 1 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing a window"
    sleep 0.1
done
[ "$(windows)" -eq 1 ] || fail "no top-level window titled Vantrel"
wid=$(xwininfo -root -children | awk '/"Vantrel"/ { print $1; exit }')
xprop -id "$wid" WM_NAME | grep -q '= "Vantrel"' || fail "WM_NAME of $wid is not Vantrel"
echo "window $wid titled Vantrel"

start=$(date +%s%N)
set +e
timeout 5 "$program"
second=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$second" -eq 0 ] || fail "second start ended with $second"
echo "second start ended with 0 after ${elapsed_ms} ms"
sleep 0.3
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after the second start"
kill -0 "$pid" 2>/dev/null || fail "the first instance ended"

"$closer" Vantrel >/dev/null || fail "could not ask the window to close"
set +e
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
wait "$pid"
code=$?
set -e
pid=""
[ "$code" -eq 0 ] || fail "closing the window ended the program with $code"
echo "closed with code 0"
if find "$scratch" -path '*forensic_dumps*' -type f | grep -q .; then
    fail "a crash record was written"
fi
echo "no crash record"
