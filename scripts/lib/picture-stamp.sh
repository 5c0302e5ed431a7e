# Sourced by the picture scripts: every picture in docs/ carries a stamp of
# the interface code it was made from, so that scripts/check-pictures can
# tell a picture of today's window from one of an earlier build.
#
# The stamp is the git tree of each folder whose code draws the window or
# makes what it shows (its texts, numbers and sizes: picture_stamp_folders),
# with the version it names, as the working tree holds them when the
# pictures are taken: the same id the commit that lands the code will name,
# so it is judged without history and holds in a shallow clone. Stamps live
# in docs/picture-stamps.tsv, one line a picture: its path, the stamp, the
# script that makes it, and a digest of the stamp with the picture's bytes,
# so that a picture put back from another build, or a stamp written over by
# hand, no longer matches its line.
#
#   begin_pictures
#       marks the start of a run; call it before the first picture.
#   stamp_new_pictures
#       stamps every picture under docs/ written since begin_pictures.
#   current_picture_stamp
#       prints the stamp of the working tree's interface code.

picture_stamp_folders=(SorvikApp SorvikCore VornKit)
picture_stamp_file=docs/picture-stamps.tsv
picture_run_marker=""

current_picture_stamp() {
  local index trees folder
  # A copy of the index with the working tree's state of the folders added,
  # so that changes not yet committed count as the code the pictures show.
  index=$(mktemp)
  cp "$(git rev-parse --git-path index)" "$index"
  GIT_INDEX_FILE=$index git add -A -- "${picture_stamp_folders[@]}"
  trees=""
  for folder in "${picture_stamp_folders[@]}"; do
    trees+="$folder $(GIT_INDEX_FILE=$index git write-tree --prefix="$folder/")"$'\n'
  done
  rm -f "$index"
  # The version and build number the window and the feedback sheet name.
  trees+="version $(sed -n '/^project(/,/)/p' CMakeLists.txt | tr -s '[:space:]' ' ')"
  trees+=" $(grep -m1 -E 'SORVIK_BUILD_NUMBER' CMakeLists.txt)"$'\n'
  printf '%s' "$trees" | sha256sum | cut -c1-16
}

# The digest that ties the stamp `$1` to the bytes of the picture `$2`.
picture_digest() {
  { printf '%s\n' "$1"; cat "$2"; } | sha256sum | cut -c1-16
}

begin_pictures() {
  picture_run_marker=$(mktemp)
  # Files written in the same second as the marker still count as newer.
  touch -d '-1 second' "$picture_run_marker"
}

stamp_new_pictures() {
  local stamp script kept picture
  [ -n "$picture_run_marker" ] || return 0
  stamp=$(current_picture_stamp)
  script=$(basename "$(dirname "$0")")/$(basename "$0")
  kept=$(mktemp)
  touch "$picture_stamp_file"
  while IFS= read -r picture; do
    printf '%s\t%s\t%s\t%s\n' "$picture" "$stamp" "$script" "$(picture_digest "$stamp" "$picture")" >>"$kept.new"
  done < <(find docs -name '*.png' -newer "$picture_run_marker" | sort)
  if [ -s "$kept.new" ]; then
    # Older lines of the same pictures, and of pictures that are gone, go.
    cut -f1 "$kept.new" >"$kept.names"
    awk -F'\t' 'NR == FNR { fresh[$1] = 1; next } !($1 in fresh)' "$kept.names" "$picture_stamp_file" |
      while IFS=$'\t' read -r path rest; do [ -e "$path" ] && printf '%s\t%s\n' "$path" "$rest"; done >"$kept"
    cat "$kept.new" >>"$kept"
    sort -o "$picture_stamp_file" "$kept"
  fi
  rm -f "$kept" "$kept.new" "$kept.names" "$picture_run_marker"
  picture_run_marker=""
}
