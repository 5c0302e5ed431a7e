#!/usr/bin/env bash
# The pictures' check on a scratch checkout: a picture of this build passes;
# a picture put back from another build, a stamp written over by hand, and a
# text changed in the engines or the kit (not only in the views) each fail.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git init -q .
git config user.email check@example.invalid
git config user.name check
mkdir -p scripts/lib docs SorvikApp SorvikCore VornKit/Localization
cp "$source_root/scripts/check-pictures" scripts/
cp "$source_root/scripts/lib/picture-stamp.sh" scripts/lib/
printf 'project(Sorvik\n  VERSION 0.1.0\n  LANGUAGES CXX)\nset(SORVIK_BUILD_NUMBER "1")\n' >CMakeLists.txt
echo 'view' >SorvikApp/View.cpp
echo 'text "Found"' >SorvikCore/Text.cpp
echo 'text "Bul"' >VornKit/Localization/Text.cpp
printf 'first picture' >docs/a.png
git add -A && git commit -qm fixture

take() {
  # As a picture script takes one: the stamp of the tree as it stands.
  bash -c '. scripts/lib/picture-stamp.sh; begin_pictures; printf "%s" "$1" >docs/a.png; stamp_new_pictures' \
    scripts/pictures "$1"
}
expect() {
  local wanted=$1 what=$2
  if scripts/check-pictures >out.txt 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$wanted" ]; then
    echo "FAILED: $what: the check said $got, expected $wanted" >&2
    cat out.txt >&2
    exit 1
  fi
}

take 'picture of this build'
expect pass 'a picture of this build'

cp docs/a.png a-now.png
printf 'picture of another build' >docs/a.png
expect fail 'a picture put back from another build'
cp a-now.png docs/a.png
expect pass 'the picture back'

echo 'text "Found them"' >SorvikCore/Text.cpp
expect fail 'a text changed in the engines'
stamp=$(bash -c '. scripts/lib/picture-stamp.sh; current_picture_stamp')
awk -F'\t' -v OFS='\t' -v stamp="$stamp" '{ $2 = stamp; print }' docs/picture-stamps.tsv >tsv && mv tsv docs/picture-stamps.tsv
expect fail 'a stamp written over by hand'
take 'picture of the new text'
expect pass 'the picture retaken'

echo 'text "Buldu"' >VornKit/Localization/Text.cpp
expect fail 'a text changed in the kit'
take 'again'
sed -i 's/0.1.0/0.2.0/' CMakeLists.txt
expect fail 'a new version'
echo "check-pictures: every case as expected"
