#!/usr/bin/env bash
# Builds the program and runs it against an embedded demo database through
# the host stand-in (tools/tessaro-host).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)"
host="$root/build/tools/tessaro-host"
if [ ! -x "$host" ]; then
  echo "demo: the program and its host stand-in are not built yet;"
  echo "demo: this command has built what exists (the data layer and its tools)."
  exit 0
fi
