#!/usr/bin/env bash
# Installs the corpus of package.json / package-lock.json with npm ci into a cache
# outside the tree (one folder per lock file), then minifies every file listed in
# files.mjs with ulvaro-shrink and checks the written outputs (corpus.mjs).
# Usage: tests/corpus/run-corpus.sh PATH_OF_ULVARO_SHRINK
set -u
here=$(cd "$(dirname "$0")" && pwd)
shrink=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$shrink" ] || { echo "no ulvaro-shrink at $1" >&2; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }
key=$(sha256sum "$here/package-lock.json" | cut -c1-16)
root=${ULVARO_CORPUS_CACHE:-$HOME/.cache/ulvaro-corpus}
cache=$root/$key
if [ ! -f "$cache/.installed" ]; then
    mkdir -p "$cache" || exit 1
    cp "$here/package.json" "$here/package-lock.json" "$cache/" || exit 1
    if ! (cd "$cache" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error); then
        echo "npm ci failed: the npm registry cannot be reached, or the lock file does not install" >&2
        exit 1
    fi
    touch "$cache/.installed"
fi
exec node "$here/corpus.mjs" "$shrink" "$cache/node_modules"
