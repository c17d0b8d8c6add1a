#!/bin/bash
# Which folder's headers each folder may include, and who may include Qt: the layers
# of the build (platform <- util <- engine/filelist <- jobs <- app), checked on the
# sources themselves, so that an include that the build's paths happen to allow (a
# test, a tool) still cannot creep into a library.
#   check-includes.sh <source root> <source of a *_qt helper>...
# (the helpers' sources relative to the root; a header goes with its source)
set -u
root=$1
shift
qt_allowed=" $* "

# folder: the folders its sources may include ("-h" after a folder: sources only,
# never its headers).
allowed() {
    case $1 in
    platform) echo "platform" ;;
    util) echo "platform util" ;;
    verify) echo "platform verify" ;;
    engine) echo "platform util verify engine" ;;
    filelist) echo "platform util filelist" ;;
    jobs) echo "platform util filelist jobs engine-h" ;;
    app) echo "platform util filelist jobs app" ;;
    cli) echo "platform util verify engine" ;;
    esac
}

folders="platform util verify engine filelist jobs app cli"
failed=0
for folder in $folders; do
    ok=$(allowed "$folder")
    for file in "$root/$folder"/*.cpp "$root/$folder"/*.h; do
        [ -e "$file" ] || continue
        name=${file#"$root"/}
        while IFS= read -r included; do
            top=${included%%/*}
            case " $folders " in *" $top "*) ;; *) continue ;; esac
            if [[ " $ok " == *" $top "* ]]; then continue; fi
            if [[ " $ok " == *" $top-h "* && $file == *.cpp ]]; then continue; fi
            echo "$name includes $included: $folder/ may not see $top/" >&2
            failed=1
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
        if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" && [ "$folder" != app ] &&
            [[ $qt_allowed != *" ${name%.h}.cpp "* && $qt_allowed != *" $name "* ]]; then
            echo "$name includes Qt: only app/ and the *_qt helpers may" >&2
            failed=1
        fi
    done
done
if grep -rn 'app/' "$root/jobs" >/dev/null; then
    grep -rn 'app/' "$root/jobs" >&2
    echo "jobs/ names app/" >&2
    failed=1
fi
exit $failed
