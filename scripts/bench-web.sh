#!/usr/bin/env bash
# The web bench (bench/web/bench.py): builds the browser version, installs the bench's own
# tools (Lighthouse, pinned by bench/web/package-lock.json, into bench/web/node_modules; the
# game links nothing from there) and prints the table for the README.
# usage: scripts/bench-web.sh [bench.py options: --runs N, --no-lighthouse]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh bench-web
scripts/web.sh >/dev/null
# A copy of the lock file beside what it installed: a changed lock installs again.
if ! cmp -s bench/web/package-lock.json bench/web/node_modules/.vexalon-lock 2>/dev/null; then
    # Exactly the locked versions, without running any package's install scripts.
    (cd bench/web && npm ci --no-audit --no-fund --ignore-scripts >/dev/null &&
        cp package-lock.json node_modules/.vexalon-lock)
fi
CHROME_PATH=${CHROME_PATH:-$(command -v chromium)} exec python3 bench/web/bench.py "$@"
