#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks what a desktop gets: the
# tree, a launcher and metainfo that validate, one release named in all
# that names it, and the installed program,
# started from another folder under Xvfb, loading its modules from the tree
# and showing the installed help page.
#   e2e_install.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"
app_id="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=x11_waits.sh
. "$here/x11_waits.sh"
in_xvfb "$0" "$@"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

for file in bin/ezgilik lib/ezgilik/libezgilik-media.so lib/ezgilik/libezgilik-mixer.so lib/ezgilik/libezgilik-ffmpeg.so lib/ezgilik/libezgilik-midi.so \
    share/ezgilik/yardim/yardim.htm share/ezgilik/yardim/resimler/logo.png \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" "share/mime/packages/$app_id.xml"; do
    [ -f "$root/usr/$file" ] || fail "not installed: $file"
done
for size in 16 32 48 64 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" ] || fail "no ${size}px icon"
done
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the launcher does not validate"
# Pedantic: any warning fails. Its one note stays, that the validator does
# not know the id's first label ("example", the maker's placeholder domain).
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "the metainfo does not validate"
# The licence a software centre shows is the one the program is under, and
# it has pictures to show.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not name the program's licence, GPL-3.0-or-later"
grep -q '<screenshot type="default">' "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo names no screenshot"
# One release wherever a user or a distribution reads it: the program, the
# metainfo, the manual page, the release notes and the package's changelog.
release="$(dpkg-parsechangelog -l "$here/../../debian/changelog" -S Version)"
[ "$("$root/usr/bin/ezgilik" --version)" = "Ezgilik $release" ] ||
    fail "--version says $("$root/usr/bin/ezgilik" --version), the package $release"
grep -q "<release version=\"$release\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's release is not $release"
zcat "$root/usr/share/man/man1/ezgilik.1.gz" | head -1 | grep -qF "\"Ezgilik $release\"" ||
    fail "the manual page's release is not $release"
grep -m1 '^[0-9]' "$root/usr/share/doc/ezgilik/NEWS" | grep -q "^$release " ||
    fail "NEWS does not begin with $release"
# The desktop's type database knows RMI files by content and by name.
cp -r /usr/share/mime "$work/mime"
cp "$root/usr/share/mime/packages/$app_id.xml" "$work/mime/packages/"
update-mime-database "$work/mime" 2>/dev/null
grep -q '^audio/x-rmi:\*\.rmi$' "$work/mime/globs" || fail "no type for *.rmi"
grep -q 'audio/x-rmi' "$work/mime/magic" || fail "no content rule for RMI"
echo "ok: the installed tree, the launcher and the metainfo"

message_shown() { xwininfo -root -children 2>/dev/null | grep '"Ezgilik"' | grep -qv '322x586'; }
main_shown() { [ -n "$(window_id Ezgilik 322x586)" ]; }
help_shown() { [ -n "$(window_id Yardım x)" ]; }
mixer_loaded() { grep -q "$root/usr/lib/ezgilik/libezgilik-mixer.so" "/proc/$pid/maps"; }

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/elsewhere"
"$root/usr/bin/ezgilik" &
pid=$!
wait_for "the start-up message" message_shown
sleep 0.3
xdotool key Return
wait_for "the main window" main_shown
wait_for "the mixer module from the installed tree" mixer_loaded
# The help button: client 200,104 of the window placed at 329,105.
xdotool mousemove $((329 + 200 + 15)) $((105 + 104 + 15))
sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
wait_for "the help window" help_shown
sleep 0.5
ink="$(/usr/bin/python3 "$here/window_ink.py" "$(window_id Yardım x)")"
kill "$pid"
wait "$pid" 2>/dev/null || true
awk -v ink="$ink" 'BEGIN { exit !(ink > 0.02) }' || fail "the help window is blank (ink $ink)"
echo "ok: the installed program loads its modules and shows the installed help page (ink $ink)"
