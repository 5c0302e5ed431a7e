#!/usr/bin/env bash
# bench/photos-compare.sh DIR
#
# Compares sorvik-photos with findimagedupes on the same generated test set:
# photos per second and pairwise precision and recall against the set's
# answer. DIR receives the set (sorvik-make-photos, seed SEED, default 19)
# unless DIR/truth.tsv is already there.
#   - A pair of photos counts as found when a tool puts both in one group;
#     it is right when both come from one family of the set.
#   - Both tools see every photo of DIR/photos (sorvik-photos is given a cap
#     above the set's size) and run with their own default thresholds
#     (sorvik-photos 0.55, the workspace's; findimagedupes 90 %).
#   - Wall time from a warm page cache: the best of RUNS runs of sorvik-photos
#     (default 3) and of PEER_RUNS runs of findimagedupes (default 1, as it
#     takes minutes), after one unmeasured run of sorvik-photos and one of
#     findimagedupes on a single photo (which builds its inline C once).
# Environment: SEED, RUNS, PEER_RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: bench/photos-compare.sh DIR" >&2
  exit 2
fi
mkdir -p "$1"
dir=$(realpath "$1")
runs=${RUNS:-3}
peer_runs=${PEER_RUNS:-1}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-photos sorvik-make-photos --parallel "$(nproc)" >/dev/null
bin=$PWD/build/release/bench

if [ ! -f "$dir/truth.tsv" ]; then
  "$bin/sorvik-make-photos" --seed "${SEED:-19}" "$dir"
fi
photos=$dir/photos
count=$(wc -l <"$dir/truth.tsv")

work=$(mktemp -d /tmp/sorvik-photos-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Runs a command `times` times and prints the best wall time in seconds; the
# last run's standard output is kept in $2.
best_seconds() {
  local times=$1 output=$2
  shift 2
  local best=""
  for _ in $(seq "$times"); do
    local start end
    start=$(date +%s.%N)
    "$@" >"$output" 2>/dev/null
    end=$(date +%s.%N)
    best=$(python3 -c "import sys; t = float(sys.argv[2]) - float(sys.argv[1]); b = sys.argv[3]; print(t if not b or t < float(b) else b)" "$start" "$end" "$best")
  done
  echo "$best"
}

ours=(sorvik-photos "$bin/sorvik-photos" --max-photos 100000 "$photos")
peer=(findimagedupes findimagedupes -R "$photos")

echo "set: $photos ($count photos, $(du -sh "$photos" | cut -f1)); cores: $(nproc)"
"${ours[@]:1}" >/dev/null 2>&1
findimagedupes "$(head -n 1 "$dir/truth.tsv" | cut -f1 | sed "s|^|$photos/|")" >/dev/null 2>&1 || true
ours_seconds=$(best_seconds "$runs" "$work/sorvik-photos.groups" "${ours[@]:1}")
peer_seconds=$(best_seconds "$peer_runs" "$work/findimagedupes.groups" "${peer[@]:1}")

# sorvik-photos writes a group's paths separated by tabs, findimagedupes by
# spaces (the set's names have none).
python3 - "$dir/truth.tsv" "$photos" "$count" \
  sorvik-photos "$work/sorvik-photos.groups" "$ours_seconds" \
  findimagedupes "$work/findimagedupes.groups" "$peer_seconds" <<'PYTHON'
import itertools, os, sys

truth_file, photos, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
family = {}
for line in open(truth_file):
    name, fam = line.rstrip("\n").split("\t")
    family[name] = fam
families = {}
for name, fam in family.items():
    families.setdefault(fam, []).append(name)
positives = sum(len(members) * (len(members) - 1) // 2 for members in families.values())

print()
print("| tool | photos/s | seconds | groups | pairs found | precision | recall |")
print("|---|---:|---:|---:|---:|---:|---:|")
results = {}
for tool, groups_file, seconds in zip(sys.argv[4::3], sys.argv[5::3], sys.argv[6::3]):
    seconds = float(seconds)
    groups = [line.split("\t" if "\t" in line else " ") for line in open(groups_file).read().splitlines() if line.strip()]
    found = right = 0
    for group in groups:
        names = [os.path.basename(path) for path in group]
        for first, second in itertools.combinations(names, 2):
            found += 1
            right += family.get(first) is not None and family.get(first) == family.get(second)
    precision = right / found if found else 1.0
    recall = right / positives if positives else 1.0
    results[tool] = (count / seconds, precision, recall)
    print(f"| {tool} | {count / seconds:.1f} | {seconds:.2f} | {len(groups)} | {found} | {precision:.4f} | {recall:.4f} |")
ours, peer = results["sorvik-photos"], results["findimagedupes"]
print()
print(f"speed: {ours[0] / peer[0]:.1f} x findimagedupes; recall {ours[2]:.4f} against {peer[2]:.4f} "
      f"at precision {ours[1]:.4f} against {peer[1]:.4f}")
PYTHON
