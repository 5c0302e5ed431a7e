#!/usr/bin/env bash
# bench/apps-compare.sh DIR
#
# Times sorvik-apps (the application catalogue and the orphan scan of a
# home) against `du -s` over the same application and data folders, which
# measures them and nothing more: no identity, architecture or last use,
# no matching. When DIR is missing or empty a seeded home is generated in it
# first (SEED, default 20): a user Flatpak installation of 40 applications
# (each a deployment with an ELF program, 160-400 library files of 1-64 KiB
# in 8 folders, a desktop entry and AppStream metainfo), 10 AppImages in
# ~/Applications, 30 data folders in ~/.var/app of which 10 belong to no
# installed application, and 10 reverse-domain folders in ~/.config of
# which 6 belong to none (an AppImage's name owns what ends in it: the
# folders are not named after the AppImages' tools).
#
# Before timing, sorvik-apps must list 50 applications and 16 orphans.
# Warm cache: hyperfine after warm-up runs. Environment: SEED, RUNS
# (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: bench/apps-compare.sh DIR" >&2
  exit 2
fi
runs=${RUNS:-15}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-apps --parallel 4 >/dev/null
bin=$PWD/build/release/bench

bytes() {  # a file of $2 bytes, its blocks allocated
  fallocate -l "$2" "$1"
}

generate() {
  local home=$1 id app deploy files folder count file
  RANDOM=${SEED:-20}
  for number in $(seq -w 1 40); do
    id=org.bench.App$number
    app=$home/.local/share/flatpak/app/$id
    deploy=$app/x86_64/stable/c0ffee$number
    files=$deploy/files
    mkdir -p "$files/bin" "$files/share/applications" "$files/share/metainfo"
    printf '[Application]\nname=%s\nruntime=org.bench.Platform/x86_64/1\ncommand=app\n' "$id" >"$deploy/metadata"
    cp /bin/ls "$files/bin/app"
    printf '[Desktop Entry]\nType=Application\nName=Bench App %s\nExec=app\n' "$number" \
      >"$files/share/applications/$id.desktop"
    printf '<component><id>%s</id><releases><release version="1.%s"/></releases></component>\n' "$id" "$number" \
      >"$files/share/metainfo/$id.metainfo.xml"
    count=$((160 + RANDOM % 241))
    mkdir -p "$files"/lib/part{0..7}
    for file in $(seq 1 "$count"); do
      bytes "$files/lib/part$((file % 8))/lib$file.so" $((1024 + RANDOM % 64512))
    done
    ln -s "c0ffee$number" "$app/x86_64/stable/active"
    ln -s x86_64/stable "$app/current"
  done
  mkdir -p "$home/Applications"
  for number in $(seq -w 1 10); do
    cp /bin/bash "$home/Applications/Tool$number-2.$number-x86_64.AppImage"
  done
  for number in $(seq -w 1 30); do
    if [ "$number" -le 20 ]; then id=org.bench.App$number; else id=org.gone.App$number; fi
    mkdir -p "$home/.var/app/$id/data"
    bytes "$home/.var/app/$id/data/state.db" $((200000 + RANDOM % 800000))
  done
  for number in $(seq -w 1 10); do
    if [ "$number" -le 4 ]; then id=org.bench.App$number.helper; else id=com.gone.util$number; fi
    mkdir -p "$home/.config/$id"
    bytes "$home/.config/$id/settings.json" $((70000 + RANDOM % 100000))
  done
}

if [ ! -d "$1" ] || [ -z "$(ls -A "$1")" ]; then
  mkdir -p "$1"
  generate "$1"
fi
home=$(realpath "$1")

listing=$("$bin/sorvik-apps" "$home")
summary=$(tail -n 1 <<<"$listing")
echo "sorvik-apps: $summary"
case $summary in
  "apps=50 orphans=16 "*) ;;
  *) echo "apps-compare: expected 50 applications and 16 orphans" >&2; exit 1 ;;
esac

du_targets=("$home"/.local/share/flatpak/app/* "$home"/Applications/*.AppImage "$home"/.var/app/* "$home"/.config/*)
hyperfine --warmup 3 --runs "$runs" \
  -n sorvik-apps "$bin/sorvik-apps $home" \
  -n 'du -s' "du -s ${du_targets[*]}"
