#!/usr/bin/env bash
# Builds the Debian package of the launcher from the plain build and prints its path:
#   scripts/package-deb.sh          ->  build/packages/velk-manager_<version>_<arch>.deb
#   sudo apt install ./build/packages/velk-manager_*.deb
# The same as `cpack -G DEB` in build/ once the program is built.
set -euo pipefail
cd "$(dirname "$0")/.."
VELK_PRESET=default VELK_TARGETS="${VELK_TARGETS-velk}" source scripts/setup.sh

rm -rf "$build_dir/packages"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir/packages" >"$build_dir/cpack.log" 2>&1 || {
    cat "$build_dir/cpack.log" >&2
    exit 1
}
deb=$(ls "$build_dir"/packages/velk-manager_*.deb)
echo "package: $deb"
