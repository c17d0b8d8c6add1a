#!/bin/sh
# Builds the Debian package from the build folder, unpacks it with dpkg -x into a
# temporary folder owned by root, checks what it declares and holds, and starts the
# unpacked program as another user on the offscreen platform with a file on its
# command line: the backups must go to that user's data folder, nothing may be
# written beside the program, and the settings file must list the file.
# Usage: PackageTest.sh BUILD_FOLDER VERSION. Exit 77 means skipped.
set -u

build=$1
version=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "needs root: the package is unpacked into a folder owned by root and the program started as another user"
for tool in cpack dpkg-deb setpriv; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -x "$build/ulvaro" ] || skip "the program is not built"

# The user the program runs as: nobody, or a system user made for the tests.
user=nobody
if ! id "$user" >/dev/null 2>&1; then
    user=ulvaro-test
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
        skip "no user other than root is available"
fi
uid=$(id -u "$user")
gid=$(id -g "$user")
[ "$uid" -ne 0 ] || skip "$user is root"

tmp=$(mktemp -d /tmp/ulvaro-package.XXXXXX) || fail "no temporary folder"
case "$tmp" in
    /tmp/ulvaro-package.?*) ;;
    *) fail "unexpected temporary folder $tmp" ;;
esac
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf -- "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"

# The package.
if ! (cd "$build" && cpack -G DEB -B "$tmp/pkg") >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    fail "cpack could not build the package"
fi
deb="$tmp/pkg/ulvaro_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$tmp/pkg"; fail "no package named ulvaro_${version}_amd64.deb"; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 qt6-qpa-plugins qt6-translations-l10n \
    fonts-ipafont-gothic; do
    case ", $depends," in
        *", $needed "* | *", $needed,"* | *"| $needed "* | *"| $needed,"*) ;;
        *) fail "the package does not declare $needed" ;;
    esac
done

recommends=$(dpkg-deb -f "$deb" Recommends)
case ", $recommends," in
    *", xdg-utils,"*) ;;
    *) fail "the package does not recommend xdg-utils (got: $recommends)" ;;
esac

root="$tmp/root"
mkdir "$root" && dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for file in usr/bin/ulvaro usr/bin/ulvaro-shrink usr/share/applications/ulvaro.desktop \
    usr/share/icons/hicolor/16x16/apps/ulvaro.png usr/share/icons/hicolor/48x48/apps/ulvaro.png \
    usr/share/icons/hicolor/64x64/apps/ulvaro.png usr/share/icons/hicolor/128x128/apps/ulvaro.png; do
    [ -f "$root/$file" ] || fail "the package lacks $file"
done
grep -q '^Exec=ulvaro --user-settings %F$' "$root/usr/share/applications/ulvaro.desktop" ||
    fail "the desktop entry does not start the program with --user-settings"
[ "$(stat -c %u "$root/usr/bin")" -eq 0 ] || fail "the unpacked program's folder is not owned by root"

# The user's home and working folder, and a file to list.
home="$tmp/home"
work="$tmp/work"
mkdir -p "$home/tmp" "$work" || fail "cannot make the user's folders"
printf 'function add(first, second) {\n    return first + second;\n}\n' >"$work/a.js"
chown -R "$uid:$gid" "$home" "$work"
touch "$tmp/before-start"

# Starts the unpacked program as the user in the working folder; waits until it
# listens for later starts (its window is up and the file added), then ends it with
# SIGTERM, as a logout would.
run_program() {
    (cd "$work" && exec setpriv --reuid="$uid" --regid="$gid" --clear-groups \
        env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen \
        "$root/usr/bin/ulvaro" "$@" >"$tmp/program.log" 2>&1) &
    pid=$!
    waited=0
    until [ -S "$home/tmp/ulvaro-$uid/Ulvaro-$uid" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$tmp/program.log"
            pid=""
            fail "the program ended by itself (arguments: $*)"
        fi
        waited=$((waited + 1))
        # Only a broken start takes that long, however loaded the machine.
        [ "$waited" -le 1200 ] || { cat "$tmp/program.log"; fail "the program did not come up within 120 s"; }
        sleep 0.1
    done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    pid=""
    [ "$status" -eq 0 ] || { cat "$tmp/program.log"; fail "the program ended with status $status after SIGTERM"; }
}

run_program a.js
[ -d "$home/.local/share/ulvaro/backup" ] || fail "no backup root in the user's data folder"
[ "$(stat -c %u "$home/.local/share/ulvaro/backup")" -eq "$uid" ] || fail "the backup root is not the user's"
written=$(find "$root" -newer "$tmp/before-start")
[ -z "$written" ] || fail "written beside the program: $written"
grep -q "=$work/a.js\$" "$work/Ulvaro.ini" || { cat "$work/Ulvaro.ini"; fail "the settings file does not list the file"; }
grep -q "^Backup=$home/.local/share/ulvaro/backup\$" "$work/Ulvaro.ini" || fail "the settings do not name the backup root"

# As the desktop entry starts it: the settings in the user's configuration folder.
rm -f "$work/Ulvaro.ini"
run_program --user-settings a.js
grep -q "=$work/a.js\$" "$home/.config/ulvaro/Ulvaro.ini" || fail "--user-settings: the file is not listed in ~/.config/ulvaro/Ulvaro.ini"
[ ! -e "$work/Ulvaro.ini" ] || fail "--user-settings: a settings file was written in the working folder"
written=$(find "$root" -newer "$tmp/before-start")
[ -z "$written" ] || fail "written beside the program: $written"
echo "package $deb: dependencies, contents and a start as $user are right"
