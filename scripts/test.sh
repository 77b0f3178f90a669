#!/usr/bin/env bash
# Builds the program and its tests and runs them: once as a normal build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer. Also checks that
# the rooms keep their layering. This is what CI runs.
#   FOLIANTO_SKIP_SANITIZERS=1  skip the sanitizer pass (quicker local runs)
#   FOLIANTO_TESTS=regex        run only the tests whose names match (ctest -R)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-layering.sh"

# Private folders for settings, runtime files and the Firebird lock, so that
# tests never touch a user's own settings.
scratch=$(mktemp -d -t folianto-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/fblock"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export FIREBIRD_LOCK="$scratch/fblock"
export QT_QPA_PLATFORM=offscreen

run_suite() { # build-dir cmake-args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  local only=()
  if [ -n "${FOLIANTO_TESTS:-}" ]; then only=(-R "$FOLIANTO_TESTS"); fi
  dbus-run-session -- ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${only[@]}"
}

if [ "${FOLIANTO_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== sanitizer build (ASan + UBSan) =="
  # Leaks inside the database client's own caches are not ours to fix.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFOLIANTO_SANITIZE=ON \
    -DFOLIANTO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

echo "== release build =="
run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release
