#!/usr/bin/env bash
# bench/diskmap-pictures.sh [FOLDER]: the pictures beside the disk-map
# comparison: ours (the disk-map panel in sorvik-diskmap-screenshot) and
# filelight, baobab and qdirstat, each started with FOLDER (default
# /usr/share, read only) on a private Xvfb display without a window manager
# and a private home, pictured once its map has shown and SETTLE seconds
# (default 4) have passed: docs/diskmap-peer-<program>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/picture-stamp.sh
begin_pictures
folder=${1:-/usr/share}
settle=${SETTLE:-4}
build=${BUILD_DIR:-build/release}
# A build named from the checkout (the default) or anywhere (an absolute path).
case $build in /*) ;; *) build=$PWD/$build ;; esac
cmake --build "$build" --target sorvik-diskmap-screenshot sorvik-first-map -j3 >/dev/null
ours=$build/bench/sorvik-diskmap-screenshot
watch=$build/bench/sorvik-first-map

work=$(mktemp -d /tmp/sorvik-diskmap-pictures-XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&"$display_fd"
export DISPLAY=":$display_number"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export QT_QPA_PLATFORM=xcb GDK_BACKEND=x11 NO_AT_BRIDGE=1

picture() {
  local name=$1
  shift
  # The watcher ends the program once the map shows; the program is started
  # again for the picture, given the time the watcher measured plus SETTLE.
  local shown
  shown=$(dbus-run-session -- "$watch" --timeout 120 -- "$@" 2>/dev/null | grep -E '^[0-9.]+$' | tail -n 1 || true)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$(awk -v ms="$shown" -v extra="$settle" 'BEGIN { printf "%.1f", ms / 1000 + extra }')"
  "$ours" --grab-screen "$PWD/docs/diskmap-peer-$name.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "docs/diskmap-peer-$name.png (map after $shown ms)"
}

picture sorvik "$ours" "$folder"
picture filelight filelight "$folder"
picture baobab baobab "$folder"
picture qdirstat qdirstat "$folder"
stamp_new_pictures
