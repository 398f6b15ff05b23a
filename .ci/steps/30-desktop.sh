#!/usr/bin/env bash
# Desktop integration: validates the desktop entry and the AppStream
# metainfo, builds the .deb from a build of its own, installs it and checks
# that the installed program starts and keeps running.
set -euo pipefail
app_id=io.github.quorvel.Quorvel

apt-get update
apt-get install -y $(cat packages.txt) desktop-file-utils appstream dpkg-dev file

desktop-file-validate data/$app_id.desktop
appstreamcli validate --no-net data/$app_id.metainfo.xml

cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/quorvel_1.0.0_*.deb)
dpkg-deb --info "$deb"
apt-get install -y "./$deb"

# What the desktop finds: the entry, its icon under the name it gives, the metainfo.
desktop-file-validate /usr/share/applications/$app_id.desktop
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/$app_id.desktop)
test -f "/usr/share/icons/hicolor/32x32/apps/$icon.png"
test -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg"
test "$(command -v quorvel)" = /usr/bin/quorvel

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
