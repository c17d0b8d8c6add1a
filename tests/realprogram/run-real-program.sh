#!/usr/bin/env bash
# Installs the real program of package.json / package-lock.json with npm ci into a cache
# outside the tree (one folder per lock file), then minifies a copy of it in place and
# compares its work before and after (real-program.mjs).
# Usage: tests/realprogram/run-real-program.sh PATH_OF_ULVARO_SHRINK [WORK_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
shrink=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$shrink" ] || { echo "no ulvaro-shrink at $1" >&2; exit 1; }
. "$here/../npm-cache.sh"
npm_cache "$here" "${ULVARO_REAL_PROGRAM_CACHE:-$HOME/.cache/ulvaro-real-program}"
work=${2:-${TMPDIR:-/tmp}/ulvaro-real-program}
exec node "$here/real-program.mjs" "$shrink" "$cache" "$work"
