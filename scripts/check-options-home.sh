#!/usr/bin/env bash
# Checks that every setting travels through the options home: no TARNWICK_*
# name in the programs' code outside src/options, and no environment read
# or write outside it but the self-launch's (PATH, and the variables of the
# job it starts). Lists what it finds and exits 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
found=0
while IFS= read -r line; do
  echo "  $line"
  found=1
done < <(git grep -n -E 'TARNWICK_[A-Z_]+' -- 'src/*.cpp' 'src/*.h' 'apps/*.cpp' 'apps/*.h' \
           ':!src/options/' || true)
while IFS= read -r line; do
  echo "  $line"
  found=1
done < <(git grep -n -E '\b(getenv|setenv|unsetenv|putenv)\b' -- 'src/*.cpp' 'src/*.h' \
           'apps/*.cpp' 'apps/*.h' ':!src/options/' ':!src/program/SelfLaunch.cpp' || true)
if [[ $found -ne 0 ]]; then
  echo "settings outside src/options (read them through the options instead)"
  exit 1
fi
echo "every setting goes through the options home"
