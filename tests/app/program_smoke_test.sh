#!/usr/bin/env bash
# Runs the built program on a private X server, as a student would start it:
#   program_smoke_test.sh <Keyloom> <x11_close_window> [--window-manager]
# (with --window-manager, openbox runs on the server as on a desktop, and
# frames each window in a window of its own).
# A window titled "Vantrel" appears; a second start on the same data exits 0
# within 5 s and leaves one window, whatever runtime folder it is given; closing the window ends the program with code 0 and
# leaves no crash record; after an instance is killed the next start shows its
# window. Everything the program writes goes to a temporary home folder.
set -euo pipefail
program=${1:?program}
closer=${2:?close helper}
window_manager=${3:-}

if [ "${KEYLOOM_SMOKE_INSIDE:-}" != 1 ]; then
    tools=(xvfb-run xwininfo xprop)
    [ "$window_manager" = --window-manager ] && tools+=(openbox)
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "smoke test needs $tool (scripts/common.sh installs it)"; exit 1; }
    done
    export KEYLOOM_SMOKE_INSIDE=1
    # -noreset: by default the server resets whenever its last client leaves
    # (the program closed or killed while no window manager runs), and drops
    # a connection that arrives meanwhile; on a busy machine the next start
    # then fails with "could not connect to display" through no fault of its own.
    exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp -noreset" "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
wm_pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
# The single-instance segment and socket follow the data folder: the private
# one keeps this run apart from a copy the same user runs meanwhile.
export TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The whole tree: a window manager puts each top-level window into its frame.
# A window that goes away while xwininfo walks the tree (the splash handing
# over, a frame torn down) ends the walk with an error: walk again.
tree() {
    local out
    for _ in $(seq 20); do
        out=$(xwininfo -root -tree 2>/dev/null) && { printf '%s\n' "$out"; return 0; }
        sleep 0.05
    done
    echo "FAIL: could not read the window tree" >&2
    return 1
}
windows() { tree | grep -c '"Vantrel"' || true; }
fail() { echo "FAIL: $*"; exit 1; }
# Asks the window to close; while the program starts, its splash may hand over
# to the main window between two looks, so a few tries.
close_window() {
    for _ in $(seq 20); do
        "$closer" Vantrel >/dev/null && return 0
        sleep 0.2
    done
    fail "could not ask the window to close"
}

if [ "$window_manager" = --window-manager ]; then
    openbox --sm-disable >/dev/null 2>&1 & wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
    echo "openbox runs on the display"
fi

"$program" & pid=$!
for _ in $(seq 100); do
    [ "$(windows)" -ge 1 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing a window"
    sleep 0.1
done
[ "$(windows)" -eq 1 ] || fail "no top-level window titled Vantrel"
wid=$(tree | awk '/"Vantrel"/ && !id { id = $1 } END { print id }')
xprop -id "$wid" WM_NAME | grep -q '= "Vantrel"' || fail "WM_NAME of $wid is not Vantrel"
echo "window $wid titled Vantrel"

# A second start on the same data ends, whatever runtime and temporary
# folders it is given: the same, others, or no runtime folder at all.
mkdir -p "$scratch/run2" "$scratch/tmp2"
chmod 700 "$scratch/run2"
for variant in same other none; do
    start=$(date +%s%N)
    set +e
    case $variant in
        same) timeout 5 "$program" ;;
        other) XDG_RUNTIME_DIR=$scratch/run2 TMPDIR=$scratch/tmp2 timeout 5 "$program" ;;
        none) env -u XDG_RUNTIME_DIR TMPDIR="$scratch/tmp2" timeout 5 "$program" ;;
    esac
    second=$?
    set -e
    elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ "$second" -eq 0 ] || fail "second start ($variant runtime folder) ended with $second"
    echo "second start ($variant runtime folder) ended with 0 after ${elapsed_ms} ms"
    sleep 0.3
    [ "$(windows)" -eq 1 ] || fail "$(windows) windows after the second start ($variant runtime folder)"
    kill -0 "$pid" 2>/dev/null || fail "the first instance ended"
done

close_window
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

# An instance that dies without cleaning up leaves its segment and socket
# behind; the next start still becomes the first instance.
wait_for_window() {
    for _ in $(seq 100); do
        [ "$(windows)" -ge 1 ] && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            set +e
            wait "$pid"
            local code=$?
            set -e
            fail "the program ended with $code before showing a window"
        fi
        sleep 0.1
    done
    fail "no window appeared"
}
"$program" & pid=$!
wait_for_window
echo "a new start shows its window"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=""
sleep 0.3
"$program" & pid=$!
wait_for_window
echo "a start after a killed instance shows its window"
close_window
set +e
wait "$pid"
code=$?
set -e
pid=""
[ "$code" -eq 0 ] || fail "closing the window ended the program with $code"
