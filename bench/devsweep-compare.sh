#!/usr/bin/env bash
# bench/devsweep-compare.sh DIR
#
# Times sorvik-devsweep (the developer-artefact detector's folder walk)
# against the shell pipeline that does the same by hand: find the artefact
# folders and prune them, then `du -s` what it found. When DIR is missing or
# empty, 50 seeded projects are generated into it first (sorvik-make-devtree,
# SEED default 18). The find expression claims the detector's folder kinds
# with the same conditions (a "target" beside "Cargo.toml" or holding
# CACHEDIR.TAG, debug or release; a "venv" holding pyvenv.cfg or
# bin/activate; a "vendor" beside composer.json; ...), skips version-control
# folders and application bundles, and stays on one file system, as the
# detector does.
#
# Before timing, both must name the same folders, and sorvik-devsweep's bytes
# must equal the allocated bytes of the regular files in them. du counts the
# folders' own blocks too; the script prints that difference.
# Warm cache: hyperfine after warm-up runs.
# Environment: SEED, RUNS (default 10), RESULTS (folder for the hyperfine
# tables, default /tmp/sorvik-devsweep-bench/results).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: bench/devsweep-compare.sh DIR" >&2
  exit 2
fi
runs=${RUNS:-10}
results=${RESULTS:-/tmp/sorvik-devsweep-bench/results}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-devsweep sorvik-make-devtree --parallel 4 >/dev/null
bin=$PWD/build/release/bench

if [ ! -d "$1" ] || [ -z "$(ls -A "$1")" ]; then
  "$bin/sorvik-make-devtree" --seed "${SEED:-18}" --projects 50 "$1"
fi
dir=$(realpath "$1")

work=$(mktemp -d /tmp/sorvik-devsweep-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The pipeline, as a script of its own so that hyperfine runs it whole.
cat >"$work/find-artefacts.sh" <<'SHELL'
#!/usr/bin/env bash
# Prints the artefact folders below $1, NUL-terminated.
find "$1" -xdev \
  \( -type d \( -name .git -o -name .hg -o -name .svn -o -name '*.app' \) -prune \) -o \
  -type d \( -name node_modules -o -name .build -o -name .venv -o -name .gradle -o -name .next \
    -o -name DerivedData -o -name 'iOS DeviceSupport' \
    -o \( -name _cacache -path '*/.npm/_cacache' \) \
    -o \( -name Homebrew \( -path '*/Caches/Homebrew' -o -path '*/.cache/Homebrew' \) \) \
    -o \( -name venv \( -exec test -e '{}/pyvenv.cfg' \; -o -exec test -e '{}/bin/activate' \; \) \) \
    -o \( -name target \( -exec test -e '{}/../Cargo.toml' \; -o -exec test -e '{}/CACHEDIR.TAG' \; \
          -o -exec test -e '{}/debug' \; -o -exec test -e '{}/release' \; \) \) \
    -o \( -name Pods \( -exec test -e '{}/../Podfile' \; -o -exec test -e '{}/Manifest.lock' \; \
          -o -exec test -e '{}/Target Support Files' \; \) \) \
    -o \( -name vendor -exec test -e '{}/../composer.json' \; \) \
  \) -prune -print0
SHELL
# A lower bound for the pipeline's time: the same names without the
# conditions, which start a "test" process per conditional folder. It claims
# folders the detector leaves (a Maven "target", a "vendor" of nobody's).
sed -e '/-name venv/,/-name vendor/d' -e 's/-name .next/-name .next -o -name venv -o -name target -o -name Pods -o -name vendor/' \
  "$work/find-artefacts.sh" >"$work/find-names.sh"
cat >"$work/find-names-du.sh" <<SHELL
#!/usr/bin/env bash
bash "$work/find-names.sh" "\$1" | xargs -0 -r du -s -B1 | awk '{ total += \$1 } END { print total }'
SHELL
cat >"$work/find-du.sh" <<SHELL
#!/usr/bin/env bash
set -o pipefail
bash "$work/find-artefacts.sh" "\$1" | xargs -0 -r du -s -B1 | awk '{ total += \$1 } END { print total }'
SHELL

sum() { awk '{ total += $1 } END { printf "%d\n", total }'; }

echo "folder: $dir ($(find "$dir" -type f | wc -l) files, $(find "$dir" -type d | wc -l) folders, $(du -sh "$dir" | cut -f1))"
echo "cores: $(nproc); date: $(date -u +%Y-%m-%d)"

"$bin/sorvik-devsweep" --list "$dir" >"$work/sorvik.out"
grep '^/' "$work/sorvik.out" | sort >"$work/sorvik.paths"
bash "$work/find-artefacts.sh" "$dir" | tr '\0' '\n' | sort >"$work/find.paths"
if ! cmp -s "$work/sorvik.paths" "$work/find.paths"; then
  echo "folders: find names other folders than sorvik-devsweep:" >&2
  diff "$work/sorvik.paths" "$work/find.paths" | head -20 >&2 || true
  exit 1
fi
ours=$(sed -n 's/^items=[0-9]* bytes=\([0-9]*\) .*/\1/p' "$work/sorvik.out")
files=$(tr '\n' '\0' <"$work/find.paths" | xargs -0 -r sh -c 'find "$@" -xdev -type f -printf "%b\n"' sh | sum)
files=$((files * 512))
folders=$(tr '\n' '\0' <"$work/find.paths" | xargs -0 -r sh -c 'find "$@" -xdev -type d -printf "%b\n"' sh | sum)
folders=$((folders * 512))
du_total=$(bash "$work/find-du.sh" "$dir")
echo "folders: both name the same $(wc -l <"$work/find.paths") folders"
grep '^kind=' "$work/sorvik.out"
echo "bytes: sorvik-devsweep $ours; regular files in those folders $files; du -s $du_total" \
  "(= files + the folders' own blocks $folders + links $((du_total - files - folders)))"
if [ "$ours" != "$files" ]; then
  echo "bytes: sorvik-devsweep DIFFERS from the files' allocated bytes" >&2
  exit 1
fi

mkdir -p "$results"
name=$(basename "$dir")
echo
echo "warm cache"
hyperfine --style basic --warmup 2 --runs "$runs" --export-markdown "$results/$name-warm.md" \
  --export-json "$results/$name-warm.json" \
  -n sorvik-devsweep "$bin/sorvik-devsweep $dir" \
  -n find+du "bash $work/find-du.sh $dir" \
  -n "find+du, names only" "bash $work/find-names-du.sh $dir"

python3 - "$results/$name-warm.json" <<'PYTHON'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results.pop("sorvik-devsweep")
for name, peer in results.items():
    print(f"warm: sorvik-devsweep {ours['mean']:.3f} s (min {ours['min']:.3f}), {name} {peer['mean']:.3f} s "
          f"(min {peer['min']:.3f}): ratio {ours['mean'] / peer['mean']:.2f} "
          f"(by minimum {ours['min'] / peer['min']:.2f}; goal at most 0.50)")
PYTHON
