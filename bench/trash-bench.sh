#!/usr/bin/env bash
# bench/trash-bench.sh [WORK_FOLDER]: moving 1,000, 8,000 and 32,000 files
# into the Trash with sorvik-trash (the safe Trash executor: guard,
# measuring, .trashinfo durable first, no-replace rename) beside `gio trash`
# on the same files, timed by hyperfine. Both use a private home Trash inside
# WORK_FOLDER (default /tmp/sorvik-bench): $XDG_DATA_HOME points there, and
# the files and that Trash are made anew before every run. Goals: at 32,000
# files sorvik-trash takes at most 1.5 x `gio trash`, and 32,000 files take
# at most 4.5 x the time of 8,000 (the cost grows linearly).
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/sorvik-bench}/trash

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-trash sorvik-make-tree --parallel "$(nproc)" >/dev/null

mkdir -p "$work"
export XDG_DATA_HOME="$work/data"

echo "cores: $(nproc)"
# Files, runs: the larger runs take seconds each, so fewer of them.
for setting in "1000 20" "8000 5" "32000 3"; do
  read -r count runs <<<"$setting"
  prepare="rm -rf '$work/items' '$work/data/Trash' && mkdir -p '$work/items' && build/release/bench/sorvik-make-tree --flat $count '$work/items' >/dev/null && sync"
  hyperfine --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/trash-$count.json" \
    --command-name "sorvik-trash $count" "build/release/bench/sorvik-trash $work/items/*" \
    --command-name "gio trash $count" "gio trash $work/items/*"
done
rm -rf "$work/items" "$work/data/Trash"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
def mean(count, name):
    with open(f"{work}/trash-{count}.json") as f:
        results = {r["command"]: r["mean"] for r in json.load(f)["results"]}
    return results[f"{name} {count}"]
sorvik8, sorvik32, gio32 = mean(8000, "sorvik-trash"), mean(32000, "sorvik-trash"), mean(32000, "gio trash")
print(f"32,000 files: sorvik-trash / gio trash = {sorvik32 / gio32:.2f} (goal <= 1.5)")
print(f"sorvik-trash: 32,000 / 8,000 files = {sorvik32 / sorvik8:.2f} (goal <= 4.5)")
PY
