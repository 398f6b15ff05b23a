#!/usr/bin/env bash
# Desktop integration: validates the desktop entry and the AppStream
# metainfo, builds the .deb from a build of its own with Debian's hardening
# flags, checks it with lintian (no error, no warning), installs it and
# checks that the installed program answers on its command line without a
# display, has its manual page, starts and keeps running.
set -euo pipefail

apt-get update
# The program's own packages, not the tests': the installed program must run
# with them alone. Xvfb, openbox and xdotool drive it here.
apt-get install -y $(cat packages.txt) desktop-file-utils appstream dpkg-dev file \
    lintian man-db xvfb openbox xdotool

# The flags a Debian package build uses (stack protector, fortified libc
# calls, full RELRO), so lintian sees the binary as Debian would build it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
# The version and the application id, as CMakeLists.txt sets them.
. build-deb/quorvel.env
app_id=$QUORVEL_APP_ID

desktop-file-validate build-deb/data/$app_id.desktop
appstreamcli validate --no-net build-deb/data/$app_id.metainfo.xml

cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/quorvel_${QUORVEL_VERSION}_*.deb)
dpkg-deb --info "$deb"
# Without a CJK font every caption is a row of boxes: the package needs one.
dpkg-deb -f "$deb" Depends | grep -q 'fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic'
# Without a colour emoji font emoji in the output are boxes.
dpkg-deb -f "$deb" Recommends | grep -q 'fonts-noto-color-emoji'
# Debian's own check of the package: errors and warnings fail the step
# (informational tags are printed, not judged).
lintian --display-info --fail-on error,warning "$deb"
apt-get install -y "./$deb"

# What the desktop finds: the entry, its icon under the name it gives, the metainfo.
desktop-file-validate /usr/share/applications/$app_id.desktop
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/$app_id.desktop)
test -f "/usr/share/icons/hicolor/32x32/apps/$icon.png"
test -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg"
test "$(command -v quorvel)" = /usr/bin/quorvel
test "$(man -w quorvel)" = /usr/share/man/man1/quorvel.1.gz
# The English catalogue, where the installed program looks for it.
test -f /usr/share/quorvel/translations/quorvel_en.qm
# man exits 0 after markup warnings: what it says on standard error fails.
manwarnings=$(man --warnings -E UTF-8 -l /usr/share/man/man1/quorvel.1.gz 2>&1 >/dev/null)
[ -z "$manwarnings" ] || { echo "$manwarnings" >&2; exit 1; }

# The command line needs no display: help and version on standard output,
# anything else refused with status 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quorvel --version | grep -qx "quorvel $QUORVEL_VERSION"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quorvel --help | grep -q -- '--version'
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM quorvel --no-such-option 2>/dev/null || status=$?
test "$status" -eq 1

# The installed program must start and still be running after 3 seconds.
workdir=$(mktemp -d)
(cd "$workdir" && QT_QPA_PLATFORM=offscreen exec /usr/bin/quorvel) &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || echo "quorvel ended with status $?" >&2
    echo "the installed quorvel did not keep running" >&2
    exit 1
fi
kill "$pid"
wait "$pid" || true
rm -rf "$workdir"
echo "installed quorvel ran for 3 seconds"

# An unprivileged user cannot write /usr/bin: the installed program must still
# keep its settings between runs. Each run is closed through the window
# manager, which saves the state as a real desktop session does.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$displayfile")
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$xvfb" 2>/dev/null || true' EXIT
home=$(mktemp -d)
chown nobody:nogroup "$home"
run_as_user() {
    local line=$1 pid win=
    (cd "$home" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin /usr/bin/quorvel) &
    pid=$!
    for _ in $(seq 100); do
        win=$(xdotool search --classname quorvel 2>/dev/null | tail -1) && [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no quorvel window appeared" >&2; return 1; }
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    if [ -n "$line" ]; then
        xdotool type --delay 20 "$line"
        xdotool key Return
        sleep 1
    fi
    xdotool key alt+F4
    timeout 10 tail --pid="$pid" -f /dev/null || { kill "$pid"; echo "quorvel did not close" >&2; return 1; }
}
settings=$home/.config/quorvel/quorvel.ini
run_as_user "cd /tmp"
grep -qx 'LASTCPATH=/tmp' "$settings"
# The second run starts elsewhere: it must restore /tmp and save it again.
run_as_user ""
grep -qx 'LASTCPATH=/tmp' "$settings"
grep -qx 'COMBO0=cd /tmp' "$settings"
rm -rf "$home" "$displayfile"
echo "installed quorvel kept its settings in $settings between runs"
