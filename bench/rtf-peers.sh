#!/usr/bin/env bash
# RTF -> plain text, whole process, on the same files and in one run:
#   rtfconv --to text   (this program's reader)
#   unrtf --text
#   pandoc -f rtf -t plain
# Prints MB/s for each and the ratios. Times are user+system processor time of
# the processes (the machine is shared: wall time mostly measures the
# neighbours); wall time is printed too.
#
#   bench/rtf-peers.sh [BUILD_DIR]      (default: build, a Release build)
# unrtf and pandoc are installed with apt-get when missing (benchmark only).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rtfconv="$build/tools/rtfconv/rtfconv"
bench="$build/bench/bench_rtf"
corpus=${FOLIANTO_RTF_CORPUS:-$root/../shared/rtf-corpus}
repeats=${REPEATS:-3}
[ -x "$rtfconv" ] && [ -x "$bench" ] || { echo "build rtfconv and bench_rtf first (in $build)"; exit 1; }

missing=()
command -v unrtf >/dev/null || missing+=(unrtf)
command -v pandoc >/dev/null || missing+=(pandoc)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=(); [ "$(id -u)" -ne 0 ] && SUDO=(sudo -E)
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export BC_LINE_LENGTH=0 # long numbers must stay on one line
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
"$bench" --write "$work/large.rtf"

# seconds "1m2.345s" -> 62.345
seconds() { local m=${1%%m*} r=${1#*m}; echo "$m * 60 + ${r%s}" | bc -l; }

# run NAME FILE... : best of $repeats, one process per file. Processor time
# is the children's user + system time from the shell's `times` (ms precision).
run() {
  local name=$1; shift
  local best_cpu="" best_wall=""
  for ((r = 0; r < repeats; r++)); do
    local wall0 wall1 line cpu wall
    wall0=$(date +%s%N)
    line=$( (
      for f in "$@"; do
        case $name in
          rtfconv) "$rtfconv" --to text "$f" >/dev/null 2>&1 || true ;;
          unrtf)   unrtf --text "$f" >/dev/null 2>&1 || true ;;
          pandoc)  pandoc -f rtf -t plain "$f" -o /dev/null >/dev/null 2>&1 || true ;;
        esac
      done
      times
    ) | tail -1)
    wall1=$(date +%s%N)
    read -r user sys <<<"$line"
    cpu=$(echo "$(seconds "$user") + $(seconds "$sys")" | bc -l)
    wall=$(echo "($wall1 - $wall0) / 1000000000" | bc -l)
    if [ -z "$best_cpu" ] || [ "$(echo "$cpu < $best_cpu" | bc -l)" = 1 ]; then best_cpu=$cpu; fi
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc -l)" = 1 ]; then best_wall=$wall; fi
  done
  echo "$best_cpu $best_wall"
}

report() {
  local label=$1; shift
  local bytes; bytes=$(cat "$@" | wc -c)
  local mb; mb=$(echo "$bytes / 1000000" | bc -l)
  printf '%s: %d files, %.2f MB\n' "$label" $# "$mb"
  local cpu wall speed speed_rtfconv=0 speed_unrtf=0 speed_pandoc=0
  for tool in rtfconv unrtf pandoc; do
    read -r cpu wall < <(run $tool "$@")
    cpu=$(echo "if ($cpu < 0.01) 0.01 else $cpu" | bc -l)
    speed=$(echo "$mb / $cpu" | bc -l)
    printf -v "speed_$tool" '%s' "$speed"
    printf '  %-8s %8.2f MB/s processor time (%6.2f s)   %8.2f MB/s wall (%6.2f s)\n' \
      "$tool" "$speed" "$cpu" "$(echo "$mb / $wall" | bc -l)" "$wall"
  done
  printf '  rtfconv / unrtf  = %.2f x\n' "$(echo "$speed_rtfconv / $speed_unrtf" | bc -l)"
  printf '  rtfconv / pandoc = %.2f x\n' "$(echo "$speed_rtfconv / $speed_pandoc" | bc -l)"
}

report "large generated document" "$work/large.rtf"
mapfile -t files < <(ls "$corpus"/*.rtf)
report "whole corpus (one process per file)" "${files[@]}"

# Most of a small file's time is process start (loading the Qt libraries);
# rtfconv also takes many files in one process.
line=$( ( "$rtfconv" --to text "${files[@]}" >/dev/null 2>&1 || true; times ) | tail -1)
read -r user sys <<<"$line"
cpu=$(echo "$(seconds "$user") + $(seconds "$sys")" | bc -l)
printf '  rtfconv, all files in one process: %.2f MB/s processor time (%.3f s)\n' \
  "$(echo "$(cat "${files[@]}" | wc -c) / 1000000 / $cpu" | bc -l)" "$cpu"
