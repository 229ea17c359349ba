#!/usr/bin/env bash
# Installs the Debian packages that only the benchmark scripts need, beside
# the project's own: gnuplot for the plots, cliquer and coinor-cbc as the peer
# solvers, time for the processor time of the master.
# Idempotent: prints nothing and touches nothing when everything is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/scripts/install-deps.sh" gnuplot-nox cliquer coinor-cbc python3 time
