#!/usr/bin/env bash
# Unpacks the conformance suite's tarball once into a cache folder outside the tree and
# prints that folder. The tarball is $TEST262_TARBALL, or the one in shared/test262 beside
# the repository (or beside the folder of worktrees).
# Usage: tests/conformance/unpack-test262.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
tarball=${TEST262_TARBALL:-}
if [ -z "$tarball" ]; then
    for dir in "$repo/../shared/test262" "$repo/../../shared/test262"; do
        found=$(ls "$dir"/test262-*.tar.xz 2>/dev/null | head -1)
        [ -n "$found" ] && { tarball=$found; break; }
    done
fi
[ -n "$tarball" ] && [ -f "$tarball" ] || { echo "no conformance suite tarball (set TEST262_TARBALL)" >&2; exit 1; }
name=$(basename "$tarball" .tar.xz)
root=${ULVARO_TEST262_CACHE:-$HOME/.cache/ulvaro-test262}
dest=$root/${name#test262-}
if [ ! -d "$dest/test" ]; then
    mkdir -p "$root" || exit 1
    tmp=$(mktemp -d "$root/unpack.XXXXXX") || exit 1
    if ! tar -xJf "$tarball" -C "$tmp"; then
        echo "cannot unpack $tarball" >&2
        rm -rf -- "$tmp"
        exit 1
    fi
    # Another run may have unpacked it meanwhile: then its folder stays and ours goes.
    mv -T "$tmp" "$dest" 2>/dev/null || rm -rf -- "$tmp"
fi
echo "$dest"
