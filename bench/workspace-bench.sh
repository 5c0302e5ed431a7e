#!/usr/bin/env bash
# bench/workspace-bench.sh [BENCHMARK ARGUMENTS]: the workspace view model's
# benchmarks (bench/SorvikWorkspace/WorkspaceBenchmarks.cpp). Makes the
# on-disk tree of 1,048,576 empty files in 33,825 folders that the rescan
# runs over, once, in $SORVIK_BENCH_SCAN_TREE (default
# /tmp/sorvik-bench-scan-tree); remove that folder yourself when done.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${SORVIK_BENCH_SCAN_TREE:-/tmp/sorvik-bench-scan-tree}

cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-bench-workspace sorvik-make-tree --parallel "$(nproc)" >/dev/null
if [ ! -d "$tree" ]; then
  build/release/bench/sorvik-make-tree --empty --fanout 32 "$tree"
fi
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)"
SORVIK_BENCH_SCAN_TREE=$tree exec build/release/bench/sorvik-bench-workspace "$@"
