# Sourced by the scripts that run real packages: npm_cache FOLDER ROOT installs the
# package.json / package-lock.json of FOLDER with npm ci into ROOT/<hash of the lock
# file>, once, and sets `cache` to that folder. Ends the script when it cannot.
npm_cache() {
    command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }
    local key
    key=$(sha256sum "$1/package-lock.json" | cut -c1-16)
    cache=$2/$key
    [ -f "$cache/.installed" ] && return 0
    mkdir -p "$cache" || exit 1
    cp "$1/package.json" "$1/package-lock.json" "$cache/" || exit 1
    if ! (cd "$cache" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error); then
        echo "npm ci failed: the npm registry cannot be reached, or the lock file does not install" >&2
        exit 1
    fi
    touch "$cache/.installed"
}
