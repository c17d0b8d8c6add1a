#!/usr/bin/env bash
# Installs the corpus of package.json / package-lock.json with npm ci into a cache
# outside the tree (one folder per lock file), then minifies every file listed in
# files.mjs with ulvaro-shrink and checks the written outputs (corpus.mjs).
# Usage: tests/corpus/run-corpus.sh PATH_OF_ULVARO_SHRINK
set -u
here=$(cd "$(dirname "$0")" && pwd)
shrink=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$shrink" ] || { echo "no ulvaro-shrink at $1" >&2; exit 1; }
. "$here/../npm-cache.sh"
npm_cache "$here" "${ULVARO_CORPUS_CACHE:-$HOME/.cache/ulvaro-corpus}"
exec node "$here/corpus.mjs" "$shrink" "$cache/node_modules"
