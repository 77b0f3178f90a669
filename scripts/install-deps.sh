#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the
# program needs. Safe to run again: only missing packages are installed.
# As root it calls apt-get directly; otherwise it uses sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libfontconfig-dev
  zlib1g-dev libssl-dev openssl
  # the snippet texts kept on a desk for a database on a server
  libsqlite3-dev
  # database: client library, headers, embedded engine, tools, a real server
  libfbclient2 firebird-dev firebird3.0-common firebird3.0-server-core
  firebird3.0-utils firebird3.0-server
  # running and testing the desktop program; xdg-open hands the help PDF
  # to the desktop's viewer
  dbus dbus-daemon dbus-x11 xvfb xauth x11-utils xdg-utils
  fonts-liberation2 fonts-dejavu-core
  # Qt's own dialogs and menus in Polish
  qt6-translations-l10n
  # the Polish dictionary: spelling and the search's word forms
  libhunspell-dev hunspell-pl
  # the program's own PDF viewer for the guide when the desktop has none
  qt6-pdf-dev
  # finding snippets by their text: the full-text index
  libxapian-dev
  # tests: a saved RTF read by another reader, a PDF's text
  unrtf poppler-utils
  # toolbar pictures: the desktop icon theme and the SVG icon loader
  adwaita-icon-theme libqt6svg6
  # the slow-link benchmark: a network namespace with a delaying link
  iproute2
  # fuzzing the rich-text reader (clang + sanitizer runtimes)
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo -E); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
