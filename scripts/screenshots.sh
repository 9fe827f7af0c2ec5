#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/*.png) from the real program: a fresh demo
# run directory, the demo catalogue host, the launcher on a virtual display driven through its
# automation socket; the demo server is started so the console and the home page show a live server.
set -euo pipefail
cd "$(dirname "$0")/.."
VELK_TARGETS="velk demo_catalogue demo_server_jar automation_client" source scripts/setup.sh

out="$PWD/docs/screenshots"
mkdir -p "$out"
demo=$(mktemp -d)
catalogue_pid=""
trap '[ -n "$catalogue_pid" ] && kill "$catalogue_pid" 2>/dev/null; rm -rf "$demo"' EXIT
mkdir -p "$demo/download" "$demo/panel/server"
install -m 0755 "$build_dir/bin/velk" "$demo/velk"
cp "$build_dir/demo-server.jar" "$demo/panel/server/demo-server.jar"
bash scripts/prepare-demo.sh "$demo" >/dev/null

"$build_dir/bin/demo-catalogue" --port 0 >"$demo/catalogue.log" 2>&1 &
catalogue_pid=$!
catalogue_host=""
for _ in $(seq 100); do
    catalogue_host="$(sed -n 's/^demo-catalogue listening on //p' "$demo/catalogue.log")"
    [ -n "$catalogue_host" ] && break
    sleep 0.1
done
[ -n "$catalogue_host" ] || { echo "screenshots: the demo catalogue host did not start" >&2; exit 1; }

# Section and page buttons: 超级按钮3 开服管理 (console), 超级按钮16 开始, 超级按钮5 开服设置,
# 超级按钮1 主页信息, 超级按钮6 文件管理, 超级按钮55 资源下载 (核心资源).
commands="wait 1500
click 超级按钮3
click 超级按钮16
wait 8000
screenshot $out/console.png
click 超级按钮5
wait 800
screenshot $out/launch-settings.png
click 超级按钮1
wait 2500
screenshot $out/home.png
click 超级按钮6
wait 800
screenshot $out/files.png
click 超级按钮55
wait 3000
screenshot $out/cores.png"

export DEMO="$demo" CATALOGUE_HOST="$catalogue_host" CLIENT="$build_dir/bin/velk-automation" COMMANDS="$commands"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$DEMO/velk" --run-dir "$DEMO" --catalogue-host "$CATALOGUE_HOST" --automation "$DEMO/automation" \
        >"$DEMO/launcher.log" 2>&1 &
    launcher=$!
    status=0
    printf "%s\n" "$COMMANDS" | "$CLIENT" "$DEMO/automation" || status=$?
    kill -TERM "$launcher"
    wait "$launcher" || true
    exit $status
'
ls "$out"/*.png | sed 's/^/screenshots: /'
