#!/usr/bin/env bash
# Installs the Debian packages that only the benchmark scripts need: gnuplot
# for the plots, cliquer and coinor-cbc as the peer solvers, time for the
# processor time of the master.
# Idempotent: prints nothing and touches nothing when everything is present.
set -euo pipefail

packages=(gnuplot-nox cliquer coinor-cbc python3 time)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bench: these Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "bench: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
