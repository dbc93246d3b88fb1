#!/usr/bin/env bash
# Start-up time as a user sees it: launch to the first window mapped, on a private Xvfb
# display, for a bare Qt window and for the program on stores of several sizes. Prints the
# median of the runs of each and its ratio to the bare window's median; the cases take
# turns in every round, so that a busy machine slows them alike.
#
#     bench/startup/startup.sh <build folder> [rounds] [program]
set -euo pipefail

build=$(cd "${1:?usage: startup.sh <build folder> [rounds] [program]}" && pwd)
rounds=${2:-15}
program=${3:-$build/src/app/corvanta}
tools=$build/bench/startup

work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Copied out of the build tree, the program runs as an installed one: its data lies under
# HOME, in the folders made here, and never in the source tree.
cp "$program" "$work/corvanta"

display=":$((150 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cases=(bare text linked sample thousand documents customers both million)
declare -A home
for c in "${cases[@]}"; do home[$c]=$work/home-$c; mkdir -p "${home[$c]}"; done
HOME=${home[sample]} "$tools/wait_for_map" "$work/corvanta" >/dev/null # seeds the sample data
"$tools/seed_store" "${home[thousand]}" 10000 1000 >/dev/null
"$tools/seed_store" "${home[documents]}" 200 100000 >/dev/null
"$tools/seed_store" "${home[customers]}" 100000 0 >/dev/null
"$tools/seed_store" "${home[both]}" 100000 100000 >/dev/null
"$tools/seed_store" "${home[million]}" 10000 1000000 >/dev/null

run() {
    local c=$1
    if [[ $c == bare ]]; then
        HOME=${home[$c]} "$tools/wait_for_map" "$tools/bare_window"
    elif [[ $c == text ]]; then
        HOME=${home[$c]} "$tools/wait_for_map" "$tools/bare_window" --text
    elif [[ $c == linked ]]; then
        HOME=${home[$c]} "$tools/wait_for_map" "$tools/linked_window" --text
    else
        HOME=${home[$c]} "$tools/wait_for_map" "$work/corvanta"
    fi
}

for c in "${cases[@]}"; do run "$c" >/dev/null; done # warm the file cache
declare -A times
for _ in $(seq "$rounds"); do
    for c in "${cases[@]}"; do times[$c]+="$(run "$c") "; done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
bare=$(median <<<"${times[bare]}")
printf '%-10s %10s %8s   (median of %d launches to the window mapped)\n' case ms ratio "$rounds"
for c in "${cases[@]}"; do
    m=$(median <<<"${times[$c]}")
    printf '%-10s %10.1f %8.2f\n' "$c" "$m" "$(awk -v a="$m" -v b="$bare" 'BEGIN {print a / b}')"
done
echo "bare: an empty Qt window; text: the same with one label (fonts loaded);"
echo "linked: the label window loading every shared library the program loads;"
echo "sample: the sample data; thousand: 1,000 documents, 10,000 customers;"
echo "documents: 100,000 documents, 200 customers;"
echo "customers: 100,000 customers, no documents; both: 100,000 of each;"
echo "million: 1,000,000 documents, 10,000 customers"
