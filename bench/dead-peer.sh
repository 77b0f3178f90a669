#!/usr/bin/env bash
# How long the program takes to notice a database server gone from the
# network (bench/bench_deadpeer.cpp). The benchmark runs in a network
# namespace of its own (unshare -n), where dropping all loopback traffic
# (tc qdisc ... blackhole) stands for a pulled cable; the machine's network
# is never touched. Needs root (or the CAP_NET_ADMIN and CAP_SYS_ADMIN
# capabilities), unshare and tc; takes about three minutes.
#
#   bench/dead-peer.sh [BUILD_DIR] [IDLE_SECONDS]   (default: build, 70)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
idle=${2:-70}
bench="$build/bench/bench_deadpeer"
[ -x "$bench" ] || { echo "build bench_deadpeer first: cmake --build $build --target bench_deadpeer"; exit 1; }
command -v unshare >/dev/null && command -v tc >/dev/null || { echo "needs unshare and tc (util-linux, iproute2)"; exit 1; }

lock=$(mktemp -d -t folianto-deadpeer.XXXXXX)
trap 'rm -rf "$lock"' EXIT
FIREBIRD_LOCK="$lock" unshare -n bash -c "ip link set lo up && exec '$bench' '$idle'"
