#!/usr/bin/env bash
# Cross-builds the 64-bit Windows launcher on Debian 12 and packs build-windows/VelkManager-win64.zip:
# velk.exe, the Qt and MinGW runtime DLLs it loads, and platforms/qwindows.dll (the download engine
# xldl.dll travels inside velk.exe).
#
#   scripts/build-windows.sh            the launcher and the zip
#   scripts/build-windows.sh --tests    also every test program that runs under Windows
#
# The Windows SDK (Qt for Windows, a static libcurl and libzip, see scripts/build-win64-sdk.sh) comes from
# the tarball named by VELK_WIN64_SDK; without one it is built from Debian's sources first (about 40
# minutes). It is unpacked once into VELK_WIN64_CACHE (default ~/.cache/velk-win64).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

packages=(cmake ninja-build ccache zip xz-utils g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          qt6-base-dev-tools dpkg-dev debian-archive-keyring
          openjdk-17-jdk-headless) # the companion plugins inside the program are Java
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "build-windows: installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cache=${VELK_WIN64_CACHE:-$HOME/.cache/velk-win64}
mkdir -p "$cache"
sdk=${VELK_WIN64_SDK:-}
if [ -z "$sdk" ] || [ ! -f "$sdk" ]; then
    # Without a tarball, the one unpacked last time serves again.
    sdk=$(cut -d' ' -f1 "$cache/unpacked-from" 2>/dev/null || true)
fi
if [ -z "$sdk" ] || [ ! -f "$sdk" ]; then
    sdk="$cache/velk-win64-sdk.tar.xz"
    if [ ! -f "$sdk" ]; then
        echo "build-windows: no SDK tarball (VELK_WIN64_SDK); building it from Debian's sources"
        scripts/build-win64-sdk.sh "$cache/sdk-work" "$sdk"
    fi
fi
# Unpacked again only when the tarball changes.
stamp=$(stat -c '%s-%Y' "$sdk")
prefix="$cache/qt6-win64"
if [ "$(cat "$cache/unpacked-from" 2>/dev/null)" != "$sdk $stamp" ]; then
    echo "build-windows: unpacking $sdk"
    rm -rf "$prefix"
    tar -C "$cache" -xJf "$sdk"
    echo "$sdk $stamp" >"$cache/unpacked-from"
fi
# libzip is not in every SDK tarball; it is added to the prefix once, from Debian's source package.
scripts/build-win64-libzip.sh "$cache/sdk-work" "$prefix"
export VELK_WIN64_PREFIX="$prefix"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake --preset windows >/dev/null
targets=(velk)
if [ "${1:-}" = "--tests" ]; then
    targets=(all)
fi
cmake --build --preset windows --target "${targets[@]}"

# The package: the program and exactly the libraries it loads.
build="$root/build-windows"
stage="$build/package/VelkManager"
rm -rf "$build/package" "$build/VelkManager-win64.zip"
mkdir -p "$stage/platforms" "$stage/tls"
cp "$build/bin/velk.exe" "$stage/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network; do
    cp "$prefix/bin/$dll.dll" "$stage/"
done
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/tls/qschannelbackend.dll" "$stage/tls/" # HTTPS through the system's own TLS
mingw_gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$mingw_gcc/libstdc++-6.dll" "$mingw_gcc/libgcc_s_seh-1.dll" "$stage/"
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.dll "$stage"/*/*.dll "$stage/velk.exe"
(cd "$build/package" && zip -qr9 "$build/VelkManager-win64.zip" VelkManager)
echo "build-windows: $build/VelkManager-win64.zip ($(stat -c %s "$build/VelkManager-win64.zip") bytes)"
