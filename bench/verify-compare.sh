#!/usr/bin/env bash
# bench/verify-compare.sh
#
# Verifies every file of the installed Debian packages against the MD5 sums
# the packages recorded, with sorvik-verify and with `debsums -s`, on this
# machine, warm cache, timed with hyperfine; then checks that both report
# the same changed and missing files. A scratch copy of a few packages
# (coreutils, grep, sed) with one file modified and one removed proves that
# both find a planted change. Nothing outside the scratch copy is changed.
# Environment: RUNS (sorvik-verify runs, default 10), DEBSUMS_RUNS (default
# 2: on a machine with changed files debsums asks dpkg-query once per
# change and is slow), BIN (a folder with sorvik-verify already built;
# otherwise the release preset is built).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-10}
debsums_runs=${DEBSUMS_RUNS:-2}

scripts/install-deps bench
if [ -z "${BIN:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target sorvik-verify --parallel "$(nproc)" >/dev/null
  BIN=$PWD/build/release/bench
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Both tools' problem lines, in one form: "changed file PATH (from P package)".
problems() { sed 's/^debsums: //' | grep -E '^(changed|missing) file ' | sort; }

echo "cores: $(nproc)   packages: $(ls /var/lib/dpkg/info/*.md5sums | wc -l)   files: $(cat /var/lib/dpkg/info/*.md5sums | wc -l)   runs: $runs (debsums $debsums_runs), warm cache"
"$BIN/sorvik-verify" >/dev/null 2>"$work/summary" || true   # warms the page cache
echo "sorvik-verify: $(cat "$work/summary")"

hyperfine --warmup 1 --runs "$runs" -i --export-json "$work/ours.json" --style none \
  "$BIN/sorvik-verify" >/dev/null 2>&1
hyperfine --runs "$debsums_runs" -i --export-json "$work/debsums.json" --style none \
  "debsums -s" >/dev/null 2>&1

"$BIN/sorvik-verify" 2>/dev/null | problems >"$work/ours.txt" || true
debsums -s 2>&1 >/dev/null | problems >"$work/debsums.txt" || true
if diff -q "$work/ours.txt" "$work/debsums.txt" >/dev/null; then
  echo "same problems on this machine: $(grep -c '^changed' "$work/ours.txt" || true) changed, $(grep -c '^missing' "$work/ours.txt" || true) missing"
else
  echo "DIFFERENT problems on this machine:"
  diff "$work/debsums.txt" "$work/ours.txt" | head -20
  exit 1
fi

# The scratch copy: the packages' files, their database entries, the
# merged-/usr links, with one file changed and one removed.
scratch=$work/root
packages=(coreutils grep sed)
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/etc/dpkg"
cp /var/lib/dpkg/status "$scratch/var/lib/dpkg/"
cp /var/lib/dpkg/diversions "$scratch/var/lib/dpkg/" 2>/dev/null || touch "$scratch/var/lib/dpkg/diversions"
cp -r /etc/dpkg/dpkg.cfg.d "$scratch/etc/dpkg/" 2>/dev/null || true
for link in bin sbin lib lib32 lib64 libx32; do
  [ -L "/$link" ] && cp -P "/$link" "$scratch/$link"
done
for package in "${packages[@]}"; do
  for file in /var/lib/dpkg/info/"$package".* /var/lib/dpkg/info/"$package":*.*; do
    [ -e "$file" ] && cp "$file" "$scratch/var/lib/dpkg/info/"
  done
  while read -r path; do
    if [ -f "$path" ] && [ ! -L "$path" ]; then
      real=$(realpath "$(dirname "$path")")/$(basename "$path")
      mkdir -p "$scratch$(dirname "$real")"
      cp -p "$path" "$scratch$real"
    fi
  done < <(cat /var/lib/dpkg/info/"$package".list /var/lib/dpkg/info/"$package":*.list 2>/dev/null)
done
changed=/$(awk 'NR == 1 {print $2}' /var/lib/dpkg/info/grep.md5sums)
removed=/$(awk '$2 !~ /^usr\/share\// {print $2; exit}' /var/lib/dpkg/info/sed.md5sums)
changed_real=$(realpath -m "$scratch$changed")
printf 'planted' >>"$changed_real"
rm -f "$(realpath -m "$scratch$removed")"

"$BIN/sorvik-verify" --root "$scratch" "${packages[@]}" 2>/dev/null | problems >"$work/scratch-ours.txt" || true
debsums -s --root="$scratch" "${packages[@]}" 2>&1 >/dev/null | problems >"$work/scratch-debsums.txt" || true
for tool in ours debsums; do
  grep -q "^changed file $scratch$changed " "$work/scratch-$tool.txt" || { echo "$tool missed the changed $changed"; exit 1; }
  grep -q "^missing file $scratch$removed " "$work/scratch-$tool.txt" || { echo "$tool missed the removed $removed"; exit 1; }
done
diff -q "$work/scratch-ours.txt" "$work/scratch-debsums.txt" >/dev/null || { echo "scratch copies differ"; exit 1; }
echo "scratch copy ($(IFS=,; echo "${packages[*]}")): both find the changed $changed and the removed $removed"

hyperfine --warmup 1 --runs "$runs" -i --export-json "$work/scratch.json" --style none \
  "$BIN/sorvik-verify --root $scratch ${packages[*]}" "debsums -s --root=$scratch ${packages[*]}" >/dev/null 2>&1

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
ours = json.load(open(f"{work}/ours.json"))["results"][0]
theirs = json.load(open(f"{work}/debsums.json"))["results"][0]
scratch = json.load(open(f"{work}/scratch.json"))["results"]
def ms(r): return f"{r['median']*1000:.0f} ms"
print("| what | sorvik-verify median | debsums -s median | sorvik ÷ debsums |")
print("|---|---:|---:|---:|")
print(f"| every installed package | {ms(ours)} | {ms(theirs)} | {ours['median']/theirs['median']:.3f} |")
print(f"| scratch copy, 3 packages, one change | {ms(scratch[0])} | {ms(scratch[1])} | {scratch[0]['median']/scratch[1]['median']:.3f} |")
PY
