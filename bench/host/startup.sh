#!/usr/bin/env bash
# Time from process start to the first paint, the host's main view vs. a bare WebKitGTK window,
# interleaved; then the host with a large saved-games library in its store vs. an empty store,
# interleaved too; then the time from the first frame to that library on screen vs. one
# JSON.parse of its text in the same page. Run inside an X server. Prints the medians and their
# ratios.
#   startup.sh <pawnforge> <bare_window> [runs] [games]
set -euo pipefail
host=$1 bare=$2 runs=${3:-7} games=${4:-20000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache NO_AT_BRIDGE=1
# Both windows paint the same way: without a GPU render node it may open, the host paints on the
# CPU (WebKit's GPU painting would run on a software GL), so the bare window is told to as well.
usable_gpu=no
for node in /dev/dri/renderD*; do [ -r "$node" ] && [ -w "$node" ] && usable_gpu=yes; done
if [ -n "${WEBKIT_SKIA_ENABLE_CPU_RENDERING+set}" ]; then
  renderer="what WEBKIT_SKIA_ENABLE_CPU_RENDERING=$WEBKIT_SKIA_ENABLE_CPU_RENDERING says"
elif [ "$usable_gpu" = no ]; then
  export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
  renderer="the CPU (no GPU render node)"
else
  renderer="the GPU (WebKit's default)"
fi
# Every request the host's page makes is logged; the run fails if one would leave the machine.
# The page's server checks go to a loopback port nobody listens on.
export PAWNFORGE_REQUEST_LOG=$scratch/requests.log
mkdir -p "$scratch/data/com.pawnforge.desktop"
echo '{"serverUrl":"http://127.0.0.1:9"}' >"$scratch/data/com.pawnforge.desktop/pawnforge_settings_v1.json"

# The program's report line (PAWNFORGE_BENCH_FIRST_PAINT=$1, then the command), once the program
# has ended too: one program per session bus, so a launch while the last one is still closing
# would hand over to it and print nothing.
report() {
  local mode=$1 fd pid line
  shift
  exec {fd}< <(PAWNFORGE_BENCH_FIRST_PAINT=$mode timeout 120 "$@" 2>/dev/null)
  pid=$!
  read -r line <&"$fd" || true
  exec {fd}<&-
  wait "$pid" || true
  echo "$line"
}

# Milliseconds from launch to the "painted" line.
paint_ms() {
  local start end line fd pid
  start=$(date +%s%N)
  exec {fd}< <(PAWNFORGE_BENCH_FIRST_PAINT=1 timeout 120 "$@" 2>/dev/null)
  pid=$!
  read -r line <&"$fd" || true
  end=$(date +%s%N)
  exec {fd}<&-
  wait "$pid" || true
  [ "$line" = painted ] || { echo "no paint reported by $1" >&2; exit 1; }
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

paint_ms "$bare" >/dev/null   # warm-up: caches and the web process image
paint_ms "$host" >/dev/null
: >"$scratch/bare" ; : >"$scratch/host"
for ((i = 0; i < runs; i++)); do
  if ((i % 2)); then
    paint_ms "$host" >>"$scratch/host"; paint_ms "$bare" >>"$scratch/bare"
  else
    paint_ms "$bare" >>"$scratch/bare"; paint_ms "$host" >>"$scratch/host"
  fi
  sleep 0.5   # let the previous window's web processes exit
done
b=$(median <"$scratch/bare") h=$(median <"$scratch/host")
awk -v b="$b" -v h="$h" -v n="$runs" 'BEGIN {
  printf "start-up to first paint: %d runs each, host %d ms, bare WebKitGTK %d ms, ratio %.3f (medians; target <= 1.25)\n", n, h, b, h / b }'
echo "  both windows painting on $renderer"

# The same host with a large library: its own data folder holding the saved-games database,
# imported from a document of the earlier format before the runs.
library=$scratch/library
mkdir -p "$library/com.pawnforge.desktop"
node "$(dirname "$0")/library_fixture.mjs" "$library/com.pawnforge.desktop/pawnforge_saved_games_v1.json" "$games"
size=$(stat -c %s "$library/com.pawnforge.desktop/pawnforge_saved_games_v1.json")
"$(dirname "$host")/bench_library_store" "$library/com.pawnforge.desktop" import
# The library runs stay open past the first paint: the page's server checks go to a loopback
# port nobody listens on.
echo '{"serverUrl":"http://127.0.0.1:9"}' >"$library/com.pawnforge.desktop/pawnforge_settings_v1.json"
with_library() { XDG_DATA_HOME=$library paint_ms "$host"; }
with_library >/dev/null
: >"$scratch/empty" ; : >"$scratch/full"
for ((i = 0; i < runs; i++)); do
  if ((i % 2)); then
    with_library >>"$scratch/full"; paint_ms "$host" >>"$scratch/empty"
  else
    paint_ms "$host" >>"$scratch/empty"; with_library >>"$scratch/full"
  fi
  sleep 0.5
done
e=$(median <"$scratch/empty") f=$(median <"$scratch/full")
awk -v e="$e" -v f="$f" -v n="$runs" -v g="$games" -v mb="$size" 'BEGIN {
  printf "start-up with %d saved games (%.1f MB): %d runs each, %d ms vs %d ms with an empty store, ratio %.3f (medians; target <= 1.05)\n", g, mb / 1e6, n, f, e, f / e }'
printf '  runs, empty store: %s\n  runs, %d games: %s\n' "$(tr '\n' ' ' <"$scratch/empty")" "$games" "$(tr '\n' ' ' <"$scratch/full")"

# After the first frame: the library on screen vs. one JSON.parse of the same text in the page.
: >"$scratch/ready"
for ((i = 0; i < runs; i++)); do
  read -r word ready parse fetched <<<"$(XDG_DATA_HOME=$library report library "$host")"
  [ "$word" = library ] || { echo "no library time reported" >&2; exit 1; }
  echo "$ready $parse $fetched" >>"$scratch/ready"
  sleep 0.5
done
r=$(cut -d' ' -f1 <"$scratch/ready" | median) p=$(cut -d' ' -f2 <"$scratch/ready" | median)
x=$(cut -d' ' -f3 <"$scratch/ready" | median)
awk -v r="$r" -v p="$p" -v x="$x" -v n="$runs" -v g="$games" 'BEGIN {
  printf "library of %d games on screen after the first frame: %d runs, %.0f ms vs one JSON.parse of its text %.0f ms, ratio %.3f (medians; target <= 1.5)\n", g, n, r, p, r / p
  printf "  of which fetching it by the scheme and parsing it: %.0f ms (%.1fx the parse)\n", x, x / p }'
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
node --input-type=module - "$PAWNFORGE_REQUEST_LOG" "$(cd "$(dirname "$0")/../.." && pwd)" <<'JS'
import { existsSync, readFileSync } from 'node:fs';
const [log, root] = process.argv.slice(2).filter((a) => a !== "-");
const { assertLoopbackOnly } = await import(`${root}/ui/e2e/loopback.mjs`);
assertLoopbackOnly(existsSync(log) ? readFileSync(log, 'utf8').split('\n') : [], 'the host');
JS
