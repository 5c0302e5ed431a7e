#!/usr/bin/env bash
# bench/photos-memory.sh DIR
#
# Peak memory of the similar-photo pass against the size of its photos:
# sorvik-photos (the finder's folder walk at the workspace's settings) under
# /usr/bin/time, on three folders that DIR receives unless they are there:
#   - DIR/pictures: large pictures ImageMagick draws from one seeded fractal
#     (two 24-megapixel camera JPEGs, a 12-megapixel phone JPEG, progressive
#     JPEGs of 24 and 12 megapixels, PNGs of 48 megapixels and of 24
#     interlaced, WebPs of 48 megapixels and of 12 lossless, HEICs of 12 and
#     24 megapixels, uncompressed 16-bit TIFFs of 24 and 6 megapixels);
#   - DIR/no-pictures: files named like photos that hold none, as a
#     generated tree has them (sparse files of 150 to 265 MiB, random bytes
#     of 80 and 120 MiB and of 1 to 4 MiB), which the pass must not read;
#   - DIR itself: both.
# Prints, per folder, the photos' total and largest size, the peak resident
# set of each of RUNS runs (default 3), their wall time and what the pass
# could not read, with the core count and the load average.
# Environment: RUNS, BIN (the folder holding sorvik-photos; default: the
# release build, built first).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: bench/photos-memory.sh DIR" >&2
  exit 2
fi
mkdir -p "$1"
dir=$(realpath "$1")
runs=${RUNS:-3}
if [ -z "${BIN:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target sorvik-photos --parallel 3 >/dev/null
  bin=$PWD/build/release/bench
else
  bin=$(realpath "$BIN")
fi

if [ ! -d "$dir/pictures" ]; then
  export MAGICK_THREAD_LIMIT=${MAGICK_THREAD_LIMIT:-2}
  mkdir -p "$dir/pictures.part"
  base=$dir/pictures.part/base.ppm
  convert -seed 7 -size 3000x2000 plasma:fractal -blur 0x1 -resize '6000x4000!' "$base"
  (
    cd "$dir/pictures.part"
    convert "$base" -quality 92 camera-1.jpg
    convert "$base" -flop -quality 92 camera-2.jpg
    convert "$base" -resize '4032x3024!' -quality 90 phone-1.jpg
    convert "$base" -interlace JPEG -quality 90 progressive-24mp.jpg
    convert "$base" -resize '4000x3000!' -interlace JPEG -quality 90 progressive-12mp.jpg
    convert "$base" -resize '8000x6000!' scan-48mp.png
    convert "$base" -interlace PNG interlaced-24mp.png
    convert "$base" -resize '8000x6000!' -quality 85 large-48mp.webp
    convert "$base" -resize '4000x3000!' -define webp:lossless=true lossless-12mp.webp
    convert "$base" -resize '4032x3024!' -quality 60 phone-12mp.heic
    convert "$base" -resize '5712x4284!' -quality 60 phone-24mp.heic
    convert "$base" -compress none scan-24mp.tif
    convert "$base" -resize '3000x2000!' -compress none scan-6mp.tif
    rm base.ppm
  )
  mv "$dir/pictures.part" "$dir/pictures"
fi
if [ ! -d "$dir/no-pictures" ]; then
  mkdir -p "$dir/no-pictures.part"
  (
    cd "$dir/no-pictures.part"
    truncate -s 265M file-1.jpg
    truncate -s 200M file-2.png
    truncate -s 150M file-3.heic
    head -c 120M /dev/urandom >file-4.jpg
    head -c 80M /dev/urandom >file-5.png
    for index in $(seq 6 45); do
      head -c $(((index % 4 + 1) * 1024 * 1024)) /dev/urandom >"file-$index.jpg"
    done
  )
  mv "$dir/no-pictures.part" "$dir/no-pictures"
fi

work=$(mktemp -d /tmp/sorvik-photos-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "cores: $(nproc); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| folder | photos | bytes | largest | peak RSS (MiB), each run | wall (s), each run | not read |"
echo "|---|---:|---:|---:|---|---|---:|"
for folder in "$dir/pictures" "$dir/no-pictures" "$dir"; do
  count=$(find "$folder" -type f | grep -ciE '\.(jpe?g|png|heic|heif|tiff?|webp|bmp)$')
  bytes=$(find "$folder" -type f -printf '%s\n' | awk '{ sum += $1 } END { printf "%.0f", sum }')
  largest=$(find "$folder" -type f -printf '%s\n' | sort -n | tail -1)
  peaks=() walls=()
  unread=0
  for _ in $(seq "$runs"); do
    # Warm: the file cache is not what is measured.
    /usr/bin/time -f '%M %e' -o "$work/time" "$bin/sorvik-photos" --max-photos 600 "$folder" \
      >/dev/null 2>"$work/errors" || true
    # The last line: a run that could not read something exits 1, which
    # time notes on a line of its own first.
    read -r kib seconds < <(tail -n 1 "$work/time")
    peaks+=("$((kib / 1024))")
    walls+=("$seconds")
    unread=$(grep -vc '^photos=' "$work/errors" || true)
  done
  name=$(basename "$folder")
  [ "$folder" = "$dir" ] && name="both"
  printf '| %s | %d | %.1f MB | %.1f MB | %s | %s | %d |\n' "$name" "$count" \
    "$(echo "$bytes / 1000000" | bc -l)" "$(echo "$largest / 1000000" | bc -l)" \
    "$(IFS=,; echo "${peaks[*]}")" "$(IFS=,; echo "${walls[*]}")" "$unread"
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
