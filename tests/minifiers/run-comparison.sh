#!/usr/bin/env bash
# Installs other minifiers (package.json / package-lock.json here) and the corpus of real
# libraries (tests/corpus) with npm ci into caches outside the tree, then minifies every
# corpus library with each of them and judges each output with ulvaro-shrink --check
# (compare.mjs).
# Usage: tests/minifiers/run-comparison.sh PATH_OF_ULVARO_SHRINK [WORK_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
shrink=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$shrink" ] || { echo "no ulvaro-shrink at $1" >&2; exit 1; }
. "$here/../npm-cache.sh"
npm_cache "$here" "${ULVARO_MINIFIERS_CACHE:-$HOME/.cache/ulvaro-minifiers}"
tools=$cache/node_modules
npm_cache "$here/../corpus" "${ULVARO_CORPUS_CACHE:-$HOME/.cache/ulvaro-corpus}"
work=${2:-${TMPDIR:-/tmp}/ulvaro-minifiers-$$}
exec node "$here/compare.mjs" "$shrink" "$tools" "$cache/node_modules" "$work"
