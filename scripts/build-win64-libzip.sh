#!/usr/bin/env bash
# Adds a static libzip for Windows to the SDK prefix PREFIX (backups and reading server cores go
# through it), built from Debian 12's libzip source package with Debian's MinGW-w64 compiler and
# Debian's MinGW zlib (libz-mingw-w64-dev). Deflate only: no bzip2, xz, zstd or encryption. A minute
# or two on two cores; does nothing when PREFIX already holds it.
#
#   scripts/build-win64-libzip.sh WORK_DIR PREFIX
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(realpath -m "${1:?usage: build-win64-libzip.sh WORK_DIR PREFIX}")
prefix=$(realpath -m "${2:?usage: build-win64-libzip.sh WORK_DIR PREFIX}")
[ -f "$prefix/lib/cmake/libzip/libzip-config.cmake" ] && exit 0

"$root/scripts/fetch-debian-source.sh" "$work" libzip libzip
rm -rf "$work/libzip-build"
cmake -S "$work/libzip-src" -B "$work/libzip-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -Wno-dev >/dev/null
# libzip's own warnings are not this project's; they stay in the log unless the build fails.
if ! cmake --build "$work/libzip-build" --parallel 2 >"$work/libzip-build.log" 2>&1; then
    tail -n 60 "$work/libzip-build.log" >&2
    exit 1
fi
cmake --install "$work/libzip-build" >/dev/null
echo "build-win64-libzip: libzip installed in $prefix"
