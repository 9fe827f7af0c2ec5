#!/usr/bin/env bash
# The CI package stage: builds the Debian package from the plain build, unpacks it into a temporary
# root and checks what a user gets from it: the version answers without a display; the starter on
# a fresh HOME makes the data folder and the launcher starts in it (its window carries the icon);
# the desktop entry, the AppStream metainfo and the package pass their validators.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
fail() {
    echo "ci-package: FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! VELK_EXTRA_PACKAGES="desktop-file-utils appstream lintian x11-utils" VELK_TARGETS="velk automation_client" \
    scripts/package-deb.sh >"$work/package.log" 2>&1; then
    cat "$work/package.log" >&2
    fail "the package was not built"
fi
deb=$(sed -n 's/^package: //p' "$work/package.log")
echo "ci-package: built $deb"
root="$work/root"
dpkg -x "$deb" "$root"
starter="$root/usr/bin/velk-manager"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$starter" --version) ||
    fail "velk-manager --version failed"
[[ "$version" =~ ^VelkManager\ [0-9.]+$ ]] || fail "velk-manager --version printed '$version'"
echo "ci-package: $version"

# On a virtual display: the first start on a fresh HOME; then a second start whose window is
# looked at from outside for its icon, and where "开机自启" (超级按钮39) must make an autostart
# entry that runs the starter.
home="$work/home"
mkdir "$home"
export HOME="$home" STARTER="$starter" SHOT="$work/shot.png" ICON_LOG="$work/icon.txt"
export CLIENT="$PWD/build/bin/velk-automation" SOCKET="$work/automation"
unset XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$STARTER" --screenshot "$SHOT" || exit 1
    "$STARTER" --automation "$SOCKET" & pid=$!
    trap "kill \$pid 2>/dev/null; wait \$pid" EXIT
    printf "wait 200\nclick 超级按钮39\n" | "$CLIENT" "$SOCKET" >/dev/null || exit 2
    for id in $(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) .*/\1/p"); do
        if xprop -id "$id" _NET_WM_ICON 2>/dev/null | grep -q "= "; then
            xprop -id "$id" WM_CLASS > "$ICON_LOG"
            exit 0
        fi
    done
    exit 3
' || fail "the unpacked launcher did not start with a window icon on the virtual display (exit $?)"
data="$home/.local/share/velk-manager"
for folder in "$data" "$data/download" "$data/panel"; do
    [ -d "$folder" ] || fail "$folder was not created"
done
[ "$(head -c 8 "$SHOT" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG screenshot at $SHOT"
echo "ci-package: the starter made $data with download/ and panel/; screenshot $(stat -c %s "$SHOT") bytes"
echo "ci-package: the window carries _NET_WM_ICON; $(tr '\n' ' ' <"$ICON_LOG")"
entry="$home/.config/autostart/VelkManager.desktop"
grep -qxF "Exec=\"$starter\"" "$entry" || fail "the autostart entry does not run the starter: $(grep Exec "$entry")"
echo "ci-package: the autostart entry runs the starter"

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
lintian_root=()
[ "$(id -u)" -eq 0 ] && lintian_root=(--allow-root)
lintian "${lintian_root[@]}" --fail-on error "$deb" || fail "lintian reports an error"
echo "ci-package: desktop-file-validate, appstreamcli and lintian pass on $(basename "$deb")"
echo "ci-package: the package stage passed in $((SECONDS - start)) s"
