# Sourced by the picture scripts: a private X display with a window manager
# on it, so that a window is framed and placed as on a user's desktop (a
# window the desktop gives no frame leaves room for buttons of its own, and
# a picture of it shows that room empty). Needs Xvfb, and openbox and xprop
# (scripts/install-deps installs them).
#
#   start_private_display [NUMBER [SCREEN]]
#       starts Xvfb on :NUMBER (a free number when NUMBER is empty) with a
#       screen of SCREEN (default 1600x1000x24), then openbox on it, waits
#       until both answer and exports DISPLAY.
#   stop_private_display
#       ends the two again; safe to call twice, and from an EXIT trap.

private_display_server=""
private_display_manager=""

start_private_display() {
  local number=${1:-} screen=${2:-1600x1000x24} ready
  ready=$(mktemp)
  # The server writes its display number to the descriptor once it accepts
  # clients; without a number it picks a free one itself.
  if [ -n "$number" ]; then
    Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -displayfd 3 3>"$ready" >/dev/null 2>&1 &
  else
    Xvfb -screen 0 "$screen" -nolisten tcp -displayfd 3 3>"$ready" >/dev/null 2>&1 &
  fi
  private_display_server=$!
  for _ in $(seq 100); do
    [ -s "$ready" ] && break
    if ! kill -0 "$private_display_server" 2>/dev/null; then
      echo "private-display: Xvfb did not start${number:+ on :$number (is the display in use?)}" >&2
      rm -f "$ready"
      return 1
    fi
    sleep 0.1
  done
  if [ ! -s "$ready" ]; then
    echo "private-display: Xvfb did not answer" >&2
    rm -f "$ready"
    return 1
  fi
  DISPLAY=":$(head -n1 "$ready")"
  export DISPLAY
  rm -f "$ready"

  # The window manager's own settings, not the user's.
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
  private_display_manager=$!
  # It manages the screen once it has named itself on the root window.
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    if ! kill -0 "$private_display_manager" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "private-display: the window manager (openbox) did not start on $DISPLAY" >&2
  return 1
}

stop_private_display() {
  local pid
  for pid in "$private_display_manager" "$private_display_server"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  private_display_manager=""
  private_display_server=""
}
