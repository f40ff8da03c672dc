#!/usr/bin/env bash
# Installs the Debian 12 packages Fabrello needs, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libpugixml-dev libcurl4-openssl-dev nlohmann-json3-dev
          libgtest-dev libbenchmark-dev xvfb xauth imagemagick iputils-ping
          libssl-dev ccache mosquitto mosquitto-clients libmosquitto-dev socat
          desktop-file-utils appstream lintian dpkg-dev fakeroot file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null \
    || { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Fabrello needs these Debian packages; install them as root:" >&2
  echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
