#!/bin/sh
# Takes a screenshot of an HTML page with headless Chromium.
#
#   tools/html_screenshot.sh PAGE.html OUT.png [WIDTH,HEIGHT]
#
# Chromium is the one on PATH (chromium or chromium-browser), or $CHROMIUM.
set -eu
page=$1
out=$2
size=${3:-800,600}
browser=${CHROMIUM:-}
if [ -z "$browser" ]; then
  for name in chromium chromium-browser; do
    if command -v "$name" >/dev/null 2>&1; then browser=$(command -v "$name"); break; fi
  done
fi
if [ -z "$browser" ]; then
  echo "html_screenshot: no chromium found (set CHROMIUM)" >&2
  exit 77
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Chromium refuses to start as root with its sandbox on.
sandbox=""
[ "$(id -u)" = 0 ] && sandbox="--no-sandbox"
case "$page" in /*) url="file://$page" ;; *) url="file://$PWD/$page" ;; esac
# shellcheck disable=SC2086
"$browser" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --hide-scrollbars --user-data-dir="$profile" $sandbox \
  --window-size="$size" --screenshot="$out" "$url" >/dev/null 2>&1
[ -s "$out" ]
