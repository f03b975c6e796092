# What the window tests under a virtual X server wait for, sourced by them: each wait polls its
# condition until it holds, or fails with what it waited for after a deadline that only a hung run
# reaches. A loaded machine makes them slower, never wrong.

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "FAIL: $what, not within $seconds s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Starts the window manager and waits until it says it has started (it runs a command then), so that
# the window a test opens next is managed; FOLDER holds its sign.
start_window_manager() {
  rm -f "$1/wm-started"
  openbox --startup "touch $1/wm-started" > /dev/null 2>&1 &
  window_manager=$!
  wait_until 30 "the window manager's start" test -e "$1/wm-started"
}

stop_window_manager() { kill "${window_manager:-}" 2> /dev/null || true; }

# The process PID has ended (the shell has its exit code).
program_ended() { ! kill -0 "$1" 2> /dev/null; }

# The number of colours in WINDOW's picture as the X server has it; fails while the window cannot be
# read (not mapped, or gone).
window_colours() {
  local picture
  picture=$(xwd -silent -id "$1" 2> /dev/null | xwdtopnm 2> /dev/null | ppmhist -noheader) || return 1
  [ -n "$picture" ] || return 1
  wc -l <<< "$picture"
}

# WINDOW is mapped and something other than black is drawn in it.
window_drawn() {
  local colours
  colours=$(window_colours "$1") || return 1
  ((colours > 1))
}

# WINDOW shows the show's picture: the text screens, enlarged and smoothed, have some tens of colours,
# the show's picture hundreds.
window_shows_the_picture() {
  local colours
  colours=$(window_colours "$1") || return 1
  ((colours > 300))
}

# WINDOW has the keyboard; asks the X server for it first.
window_has_keys() {
  xdotool windowfocus "$1" 2> /dev/null || return 1
  [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]
}

# Prints the show's window once it has drawn its first screen and has the keyboard. SDL may replace
# the first window it maps before it draws anything: only a window with a picture counts.
show_window_with_keys() {
  wait_until 60 "a window named virdanix with a picture" find_drawn_show_window || return 1
  wait_until 20 "the keyboard on the show's window" window_has_keys "$found_window" || return 1
  echo "$found_window"
}

find_drawn_show_window() {
  local window
  for window in $(xdotool search --onlyvisible --name '^virdanix$' 2> /dev/null); do
    if window_drawn "$window"; then
      found_window=$window
      return 0
    fi
  done
  return 1
}
