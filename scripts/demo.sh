#!/usr/bin/env bash
# Builds the program and runs it against an embedded demo database through
# the host stand-in (tools/tessaro-host).
#   bash scripts/demo.sh [USER]       start as USER (default devov, the
#                                     administrator; jkowalski may not change
#                                     the library)
#   FOLIANTO_DEMO_DB=/path/demo.fdb   use (or create) this database instead
#   FOLIANTO_DEMO_TABLES=char         create it with fixed-length CHAR text
#                                     columns, as older databases have them
#                                     (narrowest, the default: VARCHAR columns
#                                     as narrow as the values allow; wide)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
user=${1:-devov}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target folianto tessaro-host
host="$root/build/tools/tessaro-host/tessaro-host"

# The demo database lives in the user's own data folder. The embedded engine
# keeps its lock files in FIREBIRD_LOCK; the program and the stand-in pick a
# per-user folder when it is unset, so an ordinary user needs nothing more.
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
db=${FOLIANTO_DEMO_DB:-$data_home/Norvex/Vellumar-demo/demo.fdb}
if [ ! -f "$db" ]; then
  "$host" init "$db" --tables "${FOLIANTO_DEMO_TABLES:-narrowest}"
fi

# The host messages travel on the session bus; outside a desktop session
# (a plain ssh login, say) give the run a bus of its own. The stand-in prints
# the command that sends host commands to the bus it listens on, with the
# bus's address.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$host" launch "$user" "$db"
fi
exec "$host" launch "$user" "$db"
