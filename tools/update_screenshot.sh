#!/bin/sh
# Remakes docs/sample-bulletin.png: the sample board's bulletin drawn by
# bulletin-view --html in headless Chromium.
#
#   tools/update_screenshot.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target demo >/dev/null
page=$(mktemp --suffix=.html)
trap 'rm -f "$page"' EXIT
"$build/bulletin-view" --html "$build/sample/BULL.TXT" >"$page"
sh "$root/tools/html_screenshot.sh" "$page" "$root/docs/sample-bulletin.png" 800,440
echo "wrote $root/docs/sample-bulletin.png"
