#!/usr/bin/env bash
# Builds the Windows SDK the cross build links against, from Debian 12's own source packages with
# Debian's MinGW-w64 compiler: Qt 6.4.2 qtbase (the host's qt6-base-dev version; shared DLLs, Schannel
# TLS), libcurl (static, Schannel, no other dependency) and libzip (static, over MinGW zlib), installed
# into one prefix and packed as OUT (a .tar.xz holding qt6-win64/). About 40 minutes on two cores.
#
#   scripts/build-win64-sdk.sh WORK_DIR OUT.tar.xz
set -euo pipefail
work=$(realpath -m "${1:?usage: build-win64-sdk.sh WORK_DIR OUT.tar.xz}")
out=$(realpath -m "${2:?usage: build-win64-sdk.sh WORK_DIR OUT.tar.xz}")
scripts="$(cd "$(dirname "$0")" && pwd)"
toolchain="$scripts/../cmake/mingw-w64-x86_64.cmake"
prefix="$work/qt6-win64"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev qt6-base-dev-tools cmake ninja-build \
    xz-utils dpkg-dev debian-archive-keyring libz-mingw-w64-dev

mkdir -p "$work"
cd "$work"

"$scripts/fetch-debian-source.sh" "$work" qt6-base qtbase
"$scripts/fetch-debian-source.sh" "$work" curl curl

# Qt: only what the launcher and its tests use. Tablet input needs a Wintab header the Debian
# source does not carry; SQL, printing, OpenGL, Vulkan and D-Bus are not used.
cmake -S qtbase-src -B qtbase-build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
cmake --build qtbase-build --parallel 2
cmake --install qtbase-build

# libcurl: static, so that xldl.dll stands alone; Schannel is the system's own TLS.
cmake -S curl-src -B curl-build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON \
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON
cmake --build curl-build --parallel 2
cmake --install curl-build

"$scripts/build-win64-libzip.sh" "$work" "$prefix"

tar -C "$work" -cJf "$out" qt6-win64
echo "build-win64-sdk: $out"
