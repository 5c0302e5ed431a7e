#!/usr/bin/env bash
# bench/sha256-compare.sh [SIZE_MIB]: SHA-256 of one file in the page cache,
# the kit's checksum (sorvik-sha256) against coreutils' sha256sum, timed by
# hyperfine on the same file in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-1024}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-sha256 --parallel "$(nproc)" >/dev/null

file=$(mktemp /tmp/sorvik-sha256-XXXXXX)
trap 'rm -f "$file"' EXIT
head -c "$((size_mib * 1048576))" /dev/urandom >"$file"

if [ "$(build/release/bench/sorvik-sha256 "$file" | cut -d' ' -f1)" != "$(sha256sum "$file" | cut -d' ' -f1)" ]; then
  echo "digests differ" >&2
  exit 1
fi
echo "file: ${size_mib} MiB, cores: $(nproc)"
hyperfine --warmup 2 --runs 10 --export-markdown /dev/stdout \
  "build/release/bench/sorvik-sha256 $file" "sha256sum $file" |
  awk -v mib="$size_mib" '/^\| `/ { split($0, f, "|"); gsub(/ /, "", f[3]); t=f[3]; sub(/±.*/, "", t);
       printf "%s  %.0f MB/s\n", $0, mib * 1.048576 / (t / 1000) ; next } { print }'
