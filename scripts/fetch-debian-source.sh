#!/usr/bin/env bash
# Downloads and unpacks the upstream source of one Debian 12 source package into WORK_DIR/NAME-src,
# through apt with a private source list (the machine's own apt configuration is left alone).
#
#   scripts/fetch-debian-source.sh WORK_DIR PACKAGE NAME
set -euo pipefail
work=$(realpath -m "${1:?usage: fetch-debian-source.sh WORK_DIR PACKAGE NAME}")
package=${2:?usage: fetch-debian-source.sh WORK_DIR PACKAGE NAME}
name=${3:?usage: fetch-debian-source.sh WORK_DIR PACKAGE NAME}
[ -d "$work/$name-src" ] && exit 0

mkdir -p "$work/apt-lists/partial"
cd "$work"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" >sources.list
apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$work/apt-lists")
apt-get -qq "${apt_options[@]}" update
apt-get -qq "${apt_options[@]}" source --download-only "$package"
mkdir "$name-src.partial"
tar -xf "$(ls "${package}"_*.orig.tar.* | head -n 1)" -C "$name-src.partial" --strip-components=1
mv "$name-src.partial" "$name-src"
