#!/usr/bin/env bash
# Installs the real program of package.json / package-lock.json with npm ci into a cache
# outside the tree (one folder per lock file), then minifies a copy of it in place and
# compares its work before and after (real-program.mjs).
# Usage: tests/realprogram/run-real-program.sh PATH_OF_ULVARO_SHRINK [WORK_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
shrink=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$shrink" ] || { echo "no ulvaro-shrink at $1" >&2; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }
key=$(sha256sum "$here/package-lock.json" | cut -c1-16)
cache=${ULVARO_REAL_PROGRAM_CACHE:-$HOME/.cache/ulvaro-real-program}/$key
if [ ! -f "$cache/.installed" ]; then
    mkdir -p "$cache" || exit 1
    cp "$here/package.json" "$here/package-lock.json" "$cache/" || exit 1
    if ! (cd "$cache" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error); then
        echo "npm ci failed: the npm registry cannot be reached, or the lock file does not install" >&2
        exit 1
    fi
    touch "$cache/.installed"
fi
work=${2:-${TMPDIR:-/tmp}/ulvaro-real-program}
exec node "$here/real-program.mjs" "$shrink" "$cache" "$work"
