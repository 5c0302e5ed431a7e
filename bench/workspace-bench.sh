#!/usr/bin/env bash
# bench/workspace-bench.sh [BENCHMARK ARGUMENTS]: the workspace view model's
# benchmarks (bench/SorvikWorkspace/WorkspaceBenchmarks.cpp), each family in
# a process of its own. Makes the on-disk tree that the rescan runs over
# (1,048,576 empty files in 33,825 folders) once, in $SORVIK_BENCH_SCAN_TREE
# (default /tmp/sorvik-bench-scan-tree); remove that folder yourself when
# done.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${SORVIK_BENCH_SCAN_TREE:-/tmp/sorvik-bench-scan-tree}

cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-bench-workspace sorvik-make-tree --parallel "$(nproc)" >/dev/null
if [ ! -d "$tree" ]; then
  build/release/bench/sorvik-make-tree --empty --fanout 32 "$tree"
fi
echo "cores: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)"
# One process per family: what an earlier family left in malloc's heap (a
# million-node tree, hundreds of thousands of freed strings) slows the
# allocations of a later one two- to threefold. The reconciliation's share
# of the rescan (ofRescan) is reported only when both run in one process.
for family in RescanTree ReconcileRemovedPaths RebuildDuplicateTree ProgressFlood JunkSearchKeystroke \
  LargeFileSearchKeystroke; do
  SORVIK_BENCH_SCAN_TREE=$tree build/release/bench/sorvik-bench-workspace --benchmark_filter="^BM_$family" "$@"
done
