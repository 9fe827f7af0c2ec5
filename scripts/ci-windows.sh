#!/usr/bin/env bash
# The Windows stage of CI: cross-builds the launcher and its Windows test programs, packs the zip,
# and runs every test program under Wine (a fresh, temporary Wine prefix; no display needed).
# Prints each program's time and the stage's total; exits non-zero on any failure.
#
# VELK_WIN64_SDK names the SDK tarball; without it, ../shared/windows/velk-win64-sdk.tar.xz beside
# the checkout is used when it is there, else scripts/build-windows.sh builds the SDK.
set -uo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS

if [ -z "${VELK_WIN64_SDK:-}" ] && [ -f ../shared/windows/velk-win64-sdk.tar.xz ]; then
    export VELK_WIN64_SDK="$PWD/../shared/windows/velk-win64-sdk.tar.xz"
fi
missing=()
for p in wine wine64 xvfb xauth fonts-wqy-microhei; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! scripts/build-windows.sh --tests; then
    echo "ci-windows: FAILED: the cross build" >&2
    exit 1
fi
echo "ci-windows: built in $((SECONDS - start)) s"

build="$PWD/build-windows"
prefix="${VELK_WIN64_CACHE:-$HOME/.cache/velk-win64}/qt6-win64"
# Every program finds its libraries beside itself, as in the zip.
for dir in "$build/bin" "$build/tests"; do
    mkdir -p "$dir/platforms" "$dir/tls"
    cp -u "$build/package/VelkManager/"*.dll "$dir/"
    cp -u "$build/package/VelkManager/tls/"*.dll "$dir/tls/"
    cp -u "$prefix/bin/Qt6Test.dll" "$dir/"
    cp -u "$prefix/plugins/platforms/qoffscreen.dll" "$prefix/plugins/platforms/qwindows.dll" "$dir/platforms/"
done

WINEPREFIX=$(mktemp -d /tmp/velk-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Qt's offscreen plugin on Windows reads fonts from QT_QPA_FONTDIR only; Wine hands a WINEQT_*
# variable to Windows programs as QT_*. Without fonts every glyph is a box and text widths are wrong.
export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\wqy'
# A virtual display: the screenshot test draws through the real Windows platform plugin, whose
# text Wine renders with the machine's fonts (the offscreen plugin has none under Wine).
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
trap 'wineserver -k >/dev/null 2>&1; kill $xvfb_pid 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1
echo "ci-windows: Wine prefix ready after $((SECONDS - start)) s"

failed=()
# The test programs this build defines (a stale .exe of an earlier build is not one of them).
mapfile -t names < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: *//p')
for name in "${names[@]}"; do
    program="$build/tests/$name.exe"
    source=$(find tests -name "$name.cpp" | head -n1)
    arguments=()
    # A widget test takes Qt's platform option; a core test would refuse it as unknown.
    if grep -q "QTEST_MAIN" "$source"; then
        arguments=(-platform offscreen)
    fi
    test_start=$SECONDS
    log="$build/tests/$name.log"
    # QtTest writes its report into a file named by -o: a Windows program's standard output does
    # not always reach a redirect under Wine.
    if (cd "$build/tests" && timeout 600 wine "$program" "${arguments[@]}" -o "$name.log,txt" >/dev/null 2>&1); then
        echo "ci-windows: $name passed in $((SECONDS - test_start)) s"
    else
        echo "ci-windows: $name FAILED after $((SECONDS - test_start)) s:" >&2
        grep -E "^(FAIL|QFATAL|QWARN|   Loc|   Actual|   Expected)|Totals" "$log" | head -40 >&2
        failed+=("$name")
    fi
done

zip="$build/VelkManager-win64.zip"
echo "ci-windows: VelkManager-win64.zip is $(stat -c %s "$zip") bytes"
echo "ci-windows: the Windows stage took $((SECONDS - start)) s"
if ((${#failed[@]})); then
    echo "ci-windows: FAILED under Wine: ${failed[*]}" >&2
    exit 1
fi
echo "ci-windows: every Windows test passed under Wine"
