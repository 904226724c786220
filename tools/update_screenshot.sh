#!/bin/sh
# Remakes docs/sample-bulletin.png, docs/sample-callers.png,
# docs/sample-posters.png and docs/example-template.png: the sample board's
# bulletins (modes U, C and M, and the README's example template) drawn by
# bulletin-view --html in headless Chromium.
#
#   tools/update_screenshot.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target demo >/dev/null
page=$(mktemp --suffix=.html)
trap 'rm -f "$page"' EXIT
shot() {
  "$build/bulletin-view" --html "$1" >"$page"
  sh "$root/tools/html_screenshot.sh" "$page" "$root/docs/$2" 800,440
  echo "wrote $root/docs/$2"
}
shot "$build/sample/BULL.TXT" sample-bulletin.png
for mode in C M; do
  SYSTEM="$build/sample" "$build/moltnray" 1 10 "$mode" "$build/sample/BULL-$mode.TXT" 2>/dev/null
done
shot "$build/sample/BULL-C.TXT" sample-callers.png
shot "$build/sample/BULL-M.TXT" sample-posters.png
SOURCE_DATE_EPOCH=1798153509 TZ=UTC SYSTEM="$build/sample" "$build/moltnray" \
  --template "$root/tests/golden/template/dragons_lair.tpl" 1 10 U "$build/sample/BULL-T.TXT" 2>/dev/null
shot "$build/sample/BULL-T.TXT" example-template.png
