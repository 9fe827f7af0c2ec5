#!/usr/bin/env bash
# Builds the Windows SDK the cross build links against, from Debian 12's own source packages with
# Debian's MinGW-w64 compiler: Qt 6.4.2 qtbase (the host's qt6-base-dev version; shared DLLs, Schannel
# TLS) and libcurl (static, Schannel, no other dependency), installed into one prefix and packed as
# OUT (a .tar.xz holding qt6-win64/). About 40 minutes on two cores.
#
#   scripts/build-win64-sdk.sh WORK_DIR OUT.tar.xz
set -euo pipefail
work=$(realpath -m "${1:?usage: build-win64-sdk.sh WORK_DIR OUT.tar.xz}")
out=$(realpath -m "${2:?usage: build-win64-sdk.sh WORK_DIR OUT.tar.xz}")
toolchain="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64-x86_64.cmake"
prefix="$work/qt6-win64"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev qt6-base-dev-tools cmake ninja-build \
    xz-utils dpkg-dev debian-archive-keyring

mkdir -p "$work"
cd "$work"

# The source packages come from Debian's archive through apt itself, with a private source list so
# that the machine's own configuration is left alone.
fetch_source() {
    local package=$1
    if [ ! -f sources.list ]; then
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" >sources.list
        mkdir -p apt-lists/partial
    fi
    local apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
                       -o Dir::State::Lists="$work/apt-lists")
    apt-get -qq "${apt_options[@]}" update
    apt-get -qq "${apt_options[@]}" source --download-only "$package"
}

if [ ! -d qtbase-src ]; then
    fetch_source qt6-base
    mkdir qtbase-src
    tar -xf qt6-base_*.orig.tar.xz -C qtbase-src --strip-components=1
fi
if [ ! -d curl-src ]; then
    fetch_source curl
    mkdir curl-src
    tar -xf curl_*.orig.tar.gz -C curl-src --strip-components=1
fi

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

tar -C "$work" -cJf "$out" qt6-win64
echo "build-win64-sdk: $out"
