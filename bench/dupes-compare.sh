#!/usr/bin/env bash
# bench/dupes-compare.sh FOLDER
#
# Times sorvik-dupes against jdupes, rmlint and fdupes on FOLDER with the same
# minimum size (MIN_SIZE, default 4096 bytes), after checking that all four
# report the same set of duplicate groups:
#   - warm cache: hyperfine after a warm-up run;
#   - cold cache: hyperfine with every file of FOLDER evicted from the page
#     cache before each run (sorvik-drop-cache, posix_fadvise DONTNEED).
# The peers are asked for what sorvik-dupes does: only duplicate files (rmlint
# also lists other kinds of lint by default), hidden files included (rmlint
# skips them by default), hard links not counted as copies (rmlint counts
# them by default; jdupes and fdupes do not).
# Environment: MIN_SIZE, WARM_RUNS (default 10), COLD_RUNS (default 3),
# RESULTS (folder for the hyperfine tables, default /tmp/sorvik-dupes-bench/results).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: bench/dupes-compare.sh FOLDER" >&2
  exit 2
fi
folder=$(realpath "$1")
min_size=${MIN_SIZE:-4096}
warm_runs=${WARM_RUNS:-10}
cold_runs=${COLD_RUNS:-3}
results=${RESULTS:-/tmp/sorvik-dupes-bench/results}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-dupes sorvik-drop-cache --parallel "$(nproc)" >/dev/null
bin=$PWD/build/release/bench

declare -A commands=(
  [sorvik-dupes]="$bin/sorvik-dupes --min-size $min_size $folder"
  [jdupes]="jdupes -r -q -X size+=:$min_size $folder"
  [rmlint]="rmlint -T df -o fdupes --size $min_size --hidden -L $folder"
  [fdupes]="fdupes -r -q -G $min_size $folder"
)
tools=(sorvik-dupes jdupes rmlint fdupes)

# One line per group (its paths sorted, joined by tabs), lines sorted: two
# tools agree when these are equal. Groups are separated by blank lines.
canonical_groups() {
  python3 -c '
import sys
groups = [sorted(line for line in block.split("\n") if line) for block in sys.stdin.read().split("\n\n") if block.strip()]
sys.stdout.write("".join("\t".join(group) + "\n" for group in sorted(groups)))'
}

mkdir -p "$results"
work=$(mktemp -d /tmp/sorvik-dupes-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
# rmlint may leave its own files in the working folder; keep them out of the repository.
cd "$work"

echo "folder: $folder ($(find "$folder" -type f | wc -l) files, $(du -sh "$folder" | cut -f1))"
echo "minimum size: $min_size bytes; cores: $(nproc); SHA instructions: $(grep -q sha_ni /proc/cpuinfo && echo yes || echo no)"
for tool in "${tools[@]}"; do
  ${commands[$tool]} 2>/dev/null | canonical_groups >"$work/$tool.groups"
done
status=0
for tool in "${tools[@]}"; do
  if cmp -s "$work/sorvik-dupes.groups" "$work/$tool.groups"; then
    echo "groups: $tool reports the same $(wc -l <"$work/$tool.groups") groups"
  else
    echo "groups: $tool DIFFERS from sorvik-dupes:" >&2
    diff "$work/sorvik-dupes.groups" "$work/$tool.groups" | head -20 >&2 || true
    status=1
  fi
done
[ "$status" -eq 0 ] || exit "$status"

name=$(basename "$folder")
hyperfine_args=()
for tool in "${tools[@]}"; do
  hyperfine_args+=(-n "$tool" "${commands[$tool]}")
done
echo
echo "warm cache"
hyperfine --style basic --warmup 1 --runs "$warm_runs" --export-markdown "$results/$name-warm.md" \
  --export-json "$results/$name-warm.json" "${hyperfine_args[@]}"
echo
echo "cold cache"
hyperfine --style basic --runs "$cold_runs" --prepare "$bin/sorvik-drop-cache $folder" \
  --export-markdown "$results/$name-cold.md" --export-json "$results/$name-cold.json" "${hyperfine_args[@]}"

# The headline: sorvik-dupes against the fastest peer, warm and cold.
for run in warm cold; do
  python3 - "$results/$name-$run.json" "$run" <<'PYTHON'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results.pop("sorvik-dupes")
name, best = min(results.items(), key=lambda item: item[1]["mean"])
print(f"{sys.argv[2]}: sorvik-dupes {ours['mean']:.3f} s (min {ours['min']:.3f}), fastest peer {name} "
      f"{best['mean']:.3f} s (min {best['min']:.3f}): ratio {ours['mean'] / best['mean']:.2f} "
      f"(by minimum {ours['min'] / best['min']:.2f})")
PYTHON
done
