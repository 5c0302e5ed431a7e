# Sourced by the picture scripts: the home a picture shows reads as a user's,
# /home/alex with the folders a user's home holds, never a scratch folder's
# name. The home's files are written below a scratch folder; the program that
# takes the pictures runs in a private mount namespace of its own in which
# that scratch folder's home/ is mounted on /home, so it sees the home as
# /home/alex (nothing outside the namespace sees the mount, and the real
# /home is not touched). Where no such namespace can be made (no unshare, no
# user namespaces for a user other than root, or the checkout itself lies
# below /home and would be hidden), the program sees the scratch folder's
# path, still ending in home/alex.
#
#   make_picture_home WORK
#       makes WORK/home/alex with a user's folders (Desktop, Documents,
#       Downloads, Music, Pictures, Videos, Projects, .cache, .config,
#       .local/share) and sets `home` (where the script writes the home's
#       files) and `user_home` (the path the program sees: write it into
#       files that name a path of the home, pass it to the program, and set
#       HOME to it).
#   in_picture_home COMMAND [ARGUMENTS...]
#       runs COMMAND where the home is `user_home`.

picture_home_user=alex
picture_home_base=""
picture_home_namespace=()

make_picture_home() {
  picture_home_base="$1/home"
  home="$picture_home_base/$picture_home_user"
  mkdir -p "$home"/{Desktop,Documents,Downloads,Music,Pictures,Videos,Projects,.cache,.config,.local/share}
  user_home=$home
  picture_home_namespace=()
  case "$PWD/" in
    /home/*) return 0 ;;  # the checkout would be hidden
  esac
  command -v unshare >/dev/null || return 0
  local options=(--mount --propagation private)
  if [ "$(id -u)" -ne 0 ]; then
    options+=(--map-root-user)
  fi
  if unshare "${options[@]}" -- mount --bind "$picture_home_base" /home 2>/dev/null; then
    picture_home_namespace=(unshare "${options[@]}" --)
    user_home=/home/$picture_home_user
  else
    echo "picture-home: no private mount namespace here; the pictures show $home" >&2
  fi
}

in_picture_home() {
  if [ ${#picture_home_namespace[@]} -eq 0 ]; then
    "$@"
    return
  fi
  "${picture_home_namespace[@]}" sh -c 'mount --bind "$1" /home && shift && exec "$@"' sh "$picture_home_base" "$@"
}
