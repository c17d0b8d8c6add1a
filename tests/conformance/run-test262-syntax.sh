#!/bin/sh
# Runs the conformance suite's syntax tests against the output check's parser.
#   run-test262-syntax.sh DRIVER EXCEPTIONS TARBALL
# The suite is unpacked once into ~/.cache/ulvaro-test262/<snapshot> (outside the tree);
# without the tarball the test is skipped (exit 77).
set -u
driver=$1
exceptions=$2
tarball=$3
if [ ! -f "$tarball" ]; then
    echo "SKIPPED: the conformance suite $tarball is not there"
    exit 77
fi
snapshot=$(basename "$tarball" .tar.xz | sed 's/^test262-//')
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ulvaro-test262"
dir="$cache/$snapshot"
if [ ! -f "$dir/.unpacked" ]; then
    mkdir -p "$cache" || exit 1
    tmp=$(mktemp -d "$cache/unpack.XXXXXX") || exit 1
    if ! tar -xJf "$tarball" -C "$tmp"; then
        echo "could not unpack $tarball"
        case "$tmp" in "$cache"/unpack.*) rm -rf "$tmp" ;; esac
        exit 1
    fi
    touch "$tmp/.unpacked"
    # another run may have unpacked it meanwhile: keep the first
    if [ -f "$dir/.unpacked" ]; then
        case "$tmp" in "$cache"/unpack.*) rm -rf "$tmp" ;; esac
    else
        if [ -d "$dir" ]; then
            old="$cache/stale.$$"
            mv "$dir" "$old" && case "$old" in "$cache"/stale.*) rm -rf "$old" ;; esac
        fi
        mv "$tmp" "$dir" || exit 1
    fi
fi
exec "$driver" "$dir" "$exceptions"
