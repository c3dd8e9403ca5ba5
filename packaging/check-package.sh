#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it without installing it:
# its contents, owners and modes; its control fields; a Tablo extracted into a temporary
# folder, started by the extracted watchdog on a copy of the demo; lintian.
#   check-package.sh BUILD_DIR SOURCE_DIR VERSION     (needs DISPLAY: ctest runs under Xvfb)
set -euo pipefail
build=$1
source=$2
version=$3
folder=/usr/lib/tablo

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# --- the package, from what the build already made
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/tablo_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# --- control fields: dependencies from the binaries and those loaded by name
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tablo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//')
for dep in libqt6widgets6 libqt6webenginecore6 libqt6pdf6 libvlc5 libsodium23 libc6 \
    adduser vlc-plugin-video-output vlc-plugin-base fonts-liberation2 x11-xserver-utils; do
    grep -qx "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$work/control"
grep -qx './postinst' "$work/control" || fail "no postinst"
grep -qx './postrm' "$work/control" || fail "no postrm"
[ "$(dpkg-deb --info "$deb" conffiles)" = /etc/default/tablo ] || fail "/etc/default/tablo is no conffile"

# --- contents: every entry expected, with its owner and mode; nothing unexpected
# mode owner path (a path may be a shell pattern)
expected="drwxr-xr-x root/root ./usr/lib/tablo/
-rwxr-xr-x root/root ./usr/lib/tablo/Tablo
-rwxr-xr-x root/root ./usr/lib/tablo/start
-rwxr-xr-x root/root ./usr/lib/tablo/tablo-session
-rw-r--r-- root/root ./usr/lib/tablo/programfolder
-rw-r--r-- root/root ./usr/lib/tablo/start.ini
drwxr-xr-x root/root ./usr/lib/tablo/cloudiness/
-rw-r--r-- root/root ./usr/lib/tablo/cloudiness/[0-3][0-3].png
drwxr-xr-x root/root ./usr/lib/tablo/image/
-rw-r--r-- root/root ./usr/lib/tablo/image/*
-rw-r--r-- root/root ./usr/lib/systemd/user/tablo.service
-rw-r--r-- root/root ./usr/share/xsessions/tablo.desktop
-rw-r--r-- root/root ./etc/default/tablo
-rw-r--r-- root/root ./usr/share/doc/tablo/copyright
-rw-r--r-- root/root ./usr/share/doc/tablo/changelog.gz"
# Folders on the way to the files.
parents="./ ./etc/ ./etc/default/ ./usr/ ./usr/lib/ ./usr/lib/systemd/ ./usr/lib/systemd/user/
./usr/share/ ./usr/share/xsessions/ ./usr/share/doc/ ./usr/share/doc/tablo/"
dpkg-deb --contents "$deb" >"$work/contents"
declare -A seen=()
pngs=0
while read -r mode owner _size _date _time path _rest; do
    if [[ " $parents " == *[[:space:]]${path}[[:space:]]* ]]; then
        [ "$mode $owner" = "drwxr-xr-x root/root" ] || fail "$path: $mode $owner"
        continue
    fi
    matched=""
    while read -r emode eowner epath; do
        # shellcheck disable=SC2053
        if [[ $path == $epath ]]; then
            [ "$mode $owner" = "$emode $eowner" ] || fail "$path: $mode $owner, expected $emode $eowner"
            matched=$epath
            break
        fi
    done <<<"$expected"
    [ -n "$matched" ] || fail "unexpected in the package: $mode $owner $path"
    seen[$matched]=1
    [[ $path == ./usr/lib/tablo/cloudiness/*.png ]] && pngs=$((pngs + 1))
done <"$work/contents"
while read -r _ _ epath; do
    [ -n "${seen[$epath]:-}" ] || fail "missing from the package: $epath"
done <<<"$expected"
[ "$pngs" -eq 16 ] || fail "$pngs weather pictures, expected 16"
grep -q ' \./var/' "$work/contents" && fail "the program folder is made by postinst, not shipped"
echo "contents: $(wc -l <"$work/contents") entries as expected"

# --- the extracted tree
root="$work/root"
dpkg-deb -x "$deb" "$root"
installed="$root$folder"
[ "$(cat "$installed/programfolder")" = /var/lib/tablo ] || fail "programfolder: $(cat "$installed/programfolder")"
grep -qx "start=$folder/Tablo" "$installed/start.ini" || fail "start.ini does not start $folder/Tablo"
grep -q '^Name=Tablo kiosk$' "$root/usr/share/xsessions/tablo.desktop" || fail "session name"
grep -qx "ExecStart=$folder/Tablo" "$root/usr/lib/systemd/user/tablo.service" || fail "unit ExecStart"
sh -n "$installed/tablo-session" || fail "tablo-session: syntax"
for program in Tablo start; do
    [[ $(file "$installed/$program") == *", stripped"* ]] || fail "$program is not stripped"
    libraries=$(ldd "$installed/$program")
    [[ $libraries != *"not found"* ]] || fail "$program: libraries not found: $libraries"
done

# --- maintainer scripts on a stand-in system: the program folder moved into the temporary
# folder; getent (no tablo user yet), adduser and chown only record their calls.
dpkg-deb -e "$deb" "$work/control.d"
sys="$work/sys"
mkdir -p "$sys/bin"
for tool in getent adduser chown; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ %s != getent ]\n' "$tool" "$sys/calls" "$tool" >"$sys/bin/$tool"
    chmod +x "$sys/bin/$tool"
done
var="$sys/var/lib/tablo"
for script in postinst postrm; do
    sed -e "s|/var/lib/tablo|$var|g" -e "s|$folder/image|$installed/image|g" \
        "$work/control.d/$script" >"$sys/$script"
done
maintainer() { PATH="$sys/bin:$PATH" sh "$sys/$1" "${@:2}" || fail "$1 $*"; }
maintainer postinst configure
grep -qx "adduser --system --group --home $var --shell /bin/bash --gecos Tablo kiosk tablo" "$sys/calls" \
    || fail "postinst did not add the tablo user: $(cat "$sys/calls")"
for sub in "" /photo /video /image; do
    [ "$(stat -c %a "$var$sub")" = 2775 ] || fail "$var$sub: mode $(stat -c %a "$var$sub")"
    grep -qx "chown tablo:tablo $var$sub" "$sys/calls" || fail "$var$sub not given to tablo"
done
[ "$(find "$var/image" -type f | wc -l)" = "$(find "$installed/image" -type f | wc -l)" ] || fail "default pictures not copied"
# An upgrade keeps what the operator has: settings, photos, a changed default picture.
echo settings >"$var/vitrina.ini"
echo photo >"$var/photo/a.jpg"
echo mine >"$var/image/event.png"
maintainer postinst configure "$version"
[ "$(cat "$var/vitrina.ini") $(cat "$var/photo/a.jpg") $(cat "$var/image/event.png")" = "settings photo mine" ] \
    || fail "an upgrade changed the program folder"
maintainer postrm remove
[ -f "$var/vitrina.ini" ] || fail "removal deleted the program folder"
maintainer postrm purge
[ ! -e "$var" ] || fail "purge kept the program folder"
echo "maintainer scripts: user and folder made, kept over an upgrade and a removal, purged"

# A copy of the demo as the program folder, named by the extracted `programfolder`.
demo="$work/demo"
mkdir -p "$demo"
for item in photo schedule site calendar text.txt; do cp -r "$source/demo/$item" "$demo/"; done
cp -r "$installed/image" "$demo/image"
for ini in vitrina raspisanie; do
    sed "s|@DEMO@|$demo|g" "$source/demo/$ini.ini.in" | iconv -f UTF-8 -t CP1251 >"$demo/$ini.ini"
done
echo "$demo" >"$installed/programfolder"
# The extracted watchdog starts the extracted kiosk, as the packaged one starts the packaged.
sed -i "s|^start=.*|start=$installed/Tablo|" "$installed/start.ini"
find "$root" -printf '%p %s\n' | sort >"$work/before"

: "${DISPLAY:?needs an X display}"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
(cd "$installed" && LANG=ru_RU.UTF-8 XDG_RUNTIME_DIR="$runtime" XDG_CACHE_HOME="$work/cache" \
    TABLO_WEATHER_FEED_BASE="${TABLO_WEATHER_FEED_BASE:-http://127.0.0.1:9/xml/}" \
    exec ./start >"$work/start.log" 2>&1) &
pids+=($!)
kiosk=""
for _ in $(seq 150); do
    # The watchdog starts it detached: found by its executable, as the watchdog finds it.
    for pid in $(pgrep -x Tablo || true); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$installed/Tablo" ] && kiosk=$pid
    done
    [ -n "$kiosk" ] && break
    sleep 0.2
done
[ -n "$kiosk" ] || { cat "$work/start.log"; fail "the watchdog did not start the kiosk"; }
pids+=("$kiosk")
# Up when the program folder has its first-start files and the kiosk's window covers the screen.
up=""
for _ in $(seq 150); do
    if [ -f "$demo/filesetting.ini" ] && xdotool search --onlyvisible --pid "$kiosk" >/dev/null 2>&1; then
        up=1
        break
    fi
    kill -0 "$kiosk" 2>/dev/null || break
    sleep 0.2
done
[ -n "$up" ] || { cat "$work/start.log"; fail "the extracted kiosk did not come up on the demo copy"; }
sleep 2 # the first frames: the picture is only for the eye
import -window root "$work/shot.png"
cp "$work/shot.png" "$build/package-screenshot.png"
deviation=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' || fail "a blank screen (deviation $deviation)"
kill -0 "$kiosk" || fail "the kiosk ended"
# The installed tree stays as it was: everything the kiosk writes goes to the program folder.
find "$root" -printf '%p %s\n' | sort >"$work/after"
diff "$work/before" "$work/after" >/dev/null || fail "the kiosk wrote into the installed tree: $(diff "$work/before" "$work/after")"
echo "extracted kiosk: started by the extracted watchdog, program folder $demo, screenshot $build/package-screenshot.png"

# --- the X session, with stand-ins for xset and systemctl (the user manager is not here)
kill "${pids[@]}" 2>/dev/null || true
wait "${pids[0]}" 2>/dev/null || true
pids=()
session="$sys/tablo-session"
sed -e "s|/etc/default/tablo|$root/etc/default/tablo|g" -e "s|cd $folder|cd $installed|" \
    "$installed/tablo-session" >"$session"
printf '#!/bin/sh\necho "xset $*" >>"%s"\n' "$sys/calls" >"$sys/bin/xset"
# shellcheck disable=SC2016 # expanded by the stand-in
printf '#!/bin/sh\necho "systemctl $*" >>"%s"\n[ -z "$NO_USER_MANAGER" ]\n' "$sys/calls" >"$sys/bin/systemctl"
chmod +x "$sys/bin/xset" "$sys/bin/systemctl"
: >"$sys/calls"
# With a user manager: the session hands the kiosk to the unit and stops it when it ends.
PATH="$sys/bin:$PATH" sh "$session" &
pids+=($!)
# Waiting for the session: its pause is there once the unit is started.
pause=""
for _ in $(seq 100); do
    pause=$(pgrep -x -P "${pids[0]}" sleep || true)
    [ -n "$pause" ] && break
    sleep 0.1
done
[ -n "$pause" ] || fail "the session did not settle: $(cat "$sys/calls")"
kill -TERM "${pids[0]}"
wait "${pids[0]}" || true
pids=()
# The killed pause is reaped by whoever adopts it a moment after the session ends: until
# then it is there as a zombie, or not yet dead. Alive after two seconds, it outlived it.
pause_alive() {
    kill -0 "$pause" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$pause/stat" 2>/dev/null)" != Z ]
}
for _ in $(seq 20); do
    pause_alive || break
    sleep 0.1
done
! pause_alive || { kill "$pause"; fail "the session's pause outlived it"; }
expected_calls="xset s off s noblank -dpms
systemctl --user import-environment DISPLAY XAUTHORITY
systemctl --user start tablo.service
systemctl --user stop tablo.service"
[ "$(cat "$sys/calls")" = "$expected_calls" ] || fail "session with a user manager: $(cat "$sys/calls")"
# Without one: the session's own loop starts the kiosk again when it ends.
kiosk_pid() {
    for pid in $(pgrep -x Tablo || true); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$installed/Tablo" ] && echo "$pid"
    done
    # Other programs named Tablo may run beside it (another kiosk, a test's): not a failure.
    return 0
}
(cd / && NO_USER_MANAGER=1 PATH="$sys/bin:$PATH" XDG_RUNTIME_DIR="$runtime" \
    XDG_CACHE_HOME="$work/cache" TABLO_WEATHER_FEED_BASE=http://127.0.0.1:9/xml/ \
    exec sh "$session" >"$work/session.log" 2>&1) &
pids+=($!)
first=""
for _ in $(seq 150); do
    first=$(kiosk_pid)
    [ -n "$first" ] && break
    sleep 0.2
done
[ -n "$first" ] || fail "the session did not start the kiosk"
kill "$first"
again=""
for _ in $(seq 150); do
    again=$(kiosk_pid)
    [ -n "$again" ] && [ "$again" != "$first" ] && break
    again=""
    sleep 0.2
done
kill "${pids[0]}"
[ -n "$again" ] && kill "$again"
[ -n "$again" ] || fail "the session did not start the kiosk again"
echo "session: blanking off, the unit started and stopped; without a user manager the kiosk started again"

# --- lintian: no errors; warnings are mended or explained in the README
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
grep -q '^E: ' "$work/lintian" && fail "lintian reports errors"
echo "lintian: $(grep -c '^E: ' "$work/lintian") errors, $(grep -c '^W: ' "$work/lintian") warnings"
