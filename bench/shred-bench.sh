#!/usr/bin/env bash
# bench/shred-bench.sh [WORK_FOLDER] [SIZE_MIB]: shredding one file of
# SIZE_MIB (default 256) with sorvik-shred beside coreutils' `shred -u` with
# the same number of passes, timed by hyperfine. Every pass of both tools is
# flushed to the disk, so WORK_FOLDER (default /tmp/sorvik-bench) should lie
# on a real disk, not on a tmpfs. The file is copied anew from a random
# template before every run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/sorvik-bench}/shred
size_mib=${2:-256}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-shred --parallel "$(nproc)" >/dev/null

mkdir -p "$work"
template="$work/template-${size_mib}.bin"
[ -f "$template" ] || head -c "$((size_mib * 1048576))" /dev/urandom >"$template"
victim="$work/victim.bin"
prepare="cp '$template' '$victim' && sync"

echo "file: ${size_mib} MiB, cores: $(nproc), file system: $(stat -f -c %T "$work")"
hyperfine --runs 5 --prepare "$prepare" \
  "build/release/bench/sorvik-shred --mode dod3Pass $victim" \
  "shred -n 3 -u $victim" \
  "build/release/bench/sorvik-shred --mode singleZero $victim" \
  "shred -n 0 -z -u $victim"
