#!/usr/bin/env bash
# bench/reader-bench.sh [WORK_FOLDER]: the directory reader's benchmarks on a
# 100,000-entry folder and a generated 200,000-file tree, beside `du -sx` on
# the same tree (hyperfine, warm cache). The fixtures are generated once into
# WORK_FOLDER (default /tmp/sorvik-bench) and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/sorvik-bench}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-bench-core sorvik-make-tree --parallel "$(nproc)" >/dev/null

mkdir -p "$work"
[ -d "$work/flat-100k" ] || build/release/bench/sorvik-make-tree --flat 100000 "$work/flat-100k"
[ -d "$work/tree-200k" ] || build/release/bench/sorvik-make-tree --seed 3 --files 200000 "$work/tree-200k"

echo "cores: $(nproc)"
SORVIK_BENCH_FLAT="$work/flat-100k" SORVIK_BENCH_TREE="$work/tree-200k" \
  build/release/bench/sorvik-bench-core --benchmark_min_time=2
hyperfine --warmup 2 --runs 10 "du -sx $work/tree-200k"
