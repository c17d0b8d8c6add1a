#!/bin/sh
# Minifies well-known ES5 libraries with ulvaro-shrink and checks that node parses each
# output and that the library still does what it did (fuzz/library-behaviour.js). The
# libraries are installed with npm into a cache folder outside the tree.
# Usage: fuzz/real-libraries.sh [path of ulvaro-shrink]   (default build/ulvaro-shrink)
set -u
shrink=${1:-build/ulvaro-shrink}
here=$(cd "$(dirname "$0")" && pwd)
cache=${ULVARO_LIBS:-$HOME/.cache/ulvaro-libs}
out=${TMPDIR:-/tmp}/ulvaro-libs-out
mkdir -p "$cache" "$out"
if [ ! -d "$cache/node_modules/jquery" ] || [ ! -d "$cache/node_modules/ramda" ]; then
    (cd "$cache" && { [ -f package.json ] || npm init -y >/dev/null; } &&
     npm install --no-audit --no-fund jquery@1 underscore@1 lodash@4 backbone@1 moment@2 \
         handlebars@4 async@2 q@1 bluebird@3 angular@1 knockout@3 d3@3 vue@2 mustache@2 react@15 \
         immutable@3 esprima@4 acorn@6 ramda@0.27 >/dev/null) || exit 2
fi
m=$cache/node_modules
failed=0
for lib in jquery/dist/jquery.js underscore/underscore.js lodash/lodash.js backbone/backbone.js \
           moment/moment.js handlebars/dist/handlebars.js async/dist/async.js q/q.js \
           bluebird/js/browser/bluebird.js angular/angular.js knockout/build/output/knockout-latest.debug.js \
           d3/d3.js vue/dist/vue.js mustache/mustache.js react/dist/react.js immutable/dist/immutable.js \
           esprima/dist/esprima.js acorn/dist/acorn.js ramda/dist/ramda.js; do
    name=$(echo "$lib" | tr / _)
    if ! "$shrink" "$m/$lib" "$out/$name" 2>"$out/$name.err"; then
        echo "FAIL shrink  $lib: $(cat "$out/$name.err")"; failed=1; continue
    fi
    if ! node --check "$out/$name" 2>"$out/$name.err"; then
        echo "FAIL parse   $lib: $(grep -m1 -E 'Error' "$out/$name.err")"; failed=1; continue
    fi
    node "$here/library-behaviour.js" "${lib%%/*}" "$m/$lib" "$out/$name" >"$out/$name.err" 2>&1
    case $? in
        0) echo "ok           $lib ($(wc -c <"$m/$lib") -> $(wc -c <"$out/$name") bytes, behaves alike)" ;;
        3) echo "ok           $lib ($(wc -c <"$m/$lib") -> $(wc -c <"$out/$name") bytes)" ;;
        *) echo "FAIL behave  $lib: $(head -3 "$out/$name.err")"; failed=1 ;;
    esac
done
exit $failed
