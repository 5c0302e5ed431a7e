#!/usr/bin/env bash
# bench/trash-bench.sh [WORK_FOLDER]: moving 1,000 files into the Trash with
# sorvik-trash (the safe Trash executor: guard, measuring, .trashinfo written
# first, no-replace rename) beside `gio trash` on the same files, timed by
# hyperfine. Both use a private home Trash inside WORK_FOLDER (default
# /tmp/sorvik-bench): $XDG_DATA_HOME points there, and the files and that
# Trash are made anew before every run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/sorvik-bench}/trash

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-trash sorvik-make-tree --parallel "$(nproc)" >/dev/null

mkdir -p "$work"
export XDG_DATA_HOME="$work/data"
prepare="rm -rf '$work/items' '$work/data/Trash' && mkdir -p '$work/items' && build/release/bench/sorvik-make-tree --flat 1000 '$work/items'"

echo "cores: $(nproc)"
hyperfine --warmup 2 --runs 20 --prepare "$prepare" \
  "build/release/bench/sorvik-trash $work/items/*" \
  "gio trash $work/items/*"
