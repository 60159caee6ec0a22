#!/bin/sh
# Two measurements of the real program in a real terminal (tmux):
#
#   memory  the peak resident memory while the read-me is printed (F9),
#           with a 2 GB read-me of one line (a sparse file: no disk used)
#   kills   KILLS kills (default 100) at random moments of saves (the
#           scenario screen's S) and installs (F6 onto drive C), each write
#           slowed by strace's fsync delay so that the kills land inside
#           them; after each, the program directory and the installed one
#           are checked for anything left, the settings file for being the
#           whole old or new block, and after an install kill Remove (F7)
#           must take the installed directory away whole
#   swaps   SWAPS installs (default 20) and as many Removes while another
#           process keeps swapping the install directory C:\VALM for a
#           link to a directory outside the drive and back; after each, the
#           outside directory must be as it was
#   charts  CHART_KILLS kills (default 150) of valm-project at random
#           moments of writing a chart over an old one, PNG and SVG in
#           turn, half SIGKILL, half SIGTERM; after each, the chart must be
#           the whole old or the whole new one, with nothing beside it
#
# usage: bench/hardening.sh [memory|kills|swaps|charts|all] [BUILD_DIR]
# Prints one summary line per measurement; exit status 1 when a kill left
# something behind or a swap let the program reach outside the drive.
set -u

what=${1:-all}
build=${2:-build}
run_dir=$(cd "$build/run" && pwd) || exit 2
kills=${KILLS:-100}
swaps=${SWAPS:-20}
chart_kills=${CHART_KILLS:-150}
work=$(mktemp -d "${TMPDIR:-/tmp}/valm-hardening-XXXXXX")
socket="valm-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

keys() { tmux -L "$socket" send-keys -t bench "$@"; }
pane() { tmux -L "$socket" capture-pane -p -t bench 2>/dev/null; }

# Waits until the pane stops changing (at most 5 s).
settle() {
  last="" n=0
  while [ $n -lt 50 ]; do
    now=$(pane)
    [ -n "$now" ] && [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.1
    n=$((n + 1))
  done
}

# Starts the program in dir under a command prefix, past the title and the
# notice, into the main menu. The program's pid goes to $work/pid.
start() {  # dir prefix...
  dir=$1
  shift
  rm -f "$work/pid"
  tmux -L "$socket" respawn-pane -k -t bench \
    "cd '$dir' && export VALM_DRIVES=C='$work/c' VALM_PRINTER=file:'$work/printed' \
     TERM=xterm-256color LC_ALL=C.UTF-8 && sh -c 'echo \$\$ > $work/pid; exec \"\$@\"' sh $* ./VALMOR.EXE;
     sleep 600"
  n=0
  while [ ! -s "$work/pid" ] && [ $n -lt 50 ]; do
    sleep 0.05
    n=$((n + 1))
  done
  settle
  keys x
  settle
  keys x
  settle
}

# The program's pid: the started command itself, or its child when that is
# strace.
program_pid() {
  started=$(cat "$work/pid")
  child=$(pgrep -P "$started" | head -n 1)
  echo "${child:-$started}"
}

prepare() {
  rm -rf "$work/a" "$work/c"
  mkdir -p "$work/a" "$work/c"
  cp "$run_dir"/VALMOR.EXE "$run_dir"/VALMOR.HET "$run_dir"/VALMOR.SCR "$run_dir"/VALMREAD.ME \
    "$run_dir"/VALMOR.DTA "$work/a/"
}

memory() {
  prepare
  : >"$work/a/VALMREAD.ME"
  truncate -s 2G "$work/a/VALMREAD.ME"
  rm -f "$work/printed"
  start "$work/a" /usr/bin/time -v -o "'$work/time'"
  begin=$(date +%s.%N)
  keys F9
  settle
  keys Enter
  n=0
  while [ ! -s "$work/printed" ] && [ $n -lt 600 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  end=$(date +%s.%N)
  settle
  keys Escape
  n=0
  while [ ! -s "$work/time" ] && [ $n -lt 50 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  printed=$(wc -c <"$work/printed")
  echo "memory: 2 GB one-line read-me printed in $(echo "$end - $begin" | bc) s" \
    "(including the key presses), peak resident memory ${peak} kB, job of $printed bytes"
}

# Names in dir other than the five program files.
# Starts the program and runs the installer item key (F6 install, F7
# Remove) onto drive C to its end.
installer_item() {  # key
  start "$work/a"
  keys "$1"
  settle
  keys Enter
  settle
  keys x
  settle
  keys Escape
  sleep 0.3
}

strangers() {
  [ -d "$1" ] || return 0
  ls -A "$1" | grep -v -x -e VALMOR.EXE -e VALMOR.HET -e VALMOR.SCR -e VALMOR.DTA -e VALMREAD.ME
}

kills() {
  prepare
  # The block as a finished save writes it, for comparing.
  start "$work/a"
  keys F3
  settle
  keys s
  settle
  keys Escape
  settle
  keys Escape
  sleep 0.5
  cp "$work/a/VALMOR.DTA" "$work/saved.dta"
  original="$run_dir/VALMOR.DTA"

  left=0 torn=0 kept_dir=0 sigkill_left=0
  i=0
  while [ $i -lt "$kills" ]; do
    sig=KILL
    [ $((i % 4)) -ge 2 ] && sig=TERM
    start "$work/a" strace -o /dev/null -e inject=fsync:delay_enter=150000
    pid=$(program_pid)
    delay=$(awk -v s="$i" 'BEGIN { srand(s); printf "%.3f", rand() * 0.8 }')
    if [ $((i % 2)) -eq 0 ]; then
      keys F3
      settle
      keys s s s s s s
    else
      keys F6
      settle
      keys Enter
    fi
    sleep "$delay"
    kill -s "$sig" "$pid" 2>/dev/null
    sleep 0.3
    found=$( (strangers "$work/a"; strangers "$work/c/VALM") | tr '\n' ' ')
    if [ -n "$found" ]; then
      left=$((left + 1))
      [ $sig = KILL ] && sigkill_left=$((sigkill_left + 1))
      echo "kill $i ($sig after $delay s) left: $found"
    fi
    if ! cmp -s "$work/a/VALMOR.DTA" "$original" && ! cmp -s "$work/a/VALMOR.DTA" "$work/saved.dta"; then
      torn=$((torn + 1))
      echo "kill $i ($sig after $delay s): the settings file is neither the old nor the new block"
    fi
    if [ $((i % 2)) -eq 1 ]; then
      installer_item F7
      if [ -e "$work/c/VALM" ]; then
        kept_dir=$((kept_dir + 1))
        echo "kill $i: Remove left $work/c/VALM: $(ls -A "$work/c/VALM" | tr '\n' ' ')"
      fi
    fi
    # What the next start clears.
    start "$work/a"
    keys Escape
    sleep 0.3
    if [ -n "$(strangers "$work/a")" ]; then
      echo "kill $i: the next start left $(strangers "$work/a" | tr '\n' ' ')"
      left=$((left + 1000))
    fi
    i=$((i + 1))
  done
  echo "kills: $kills ($((kills / 2)) in saves, $((kills / 2)) in installs, half SIGKILL, half SIGTERM):" \
    "$left left a file ($sigkill_left of them after SIGKILL), $torn tore the settings file," \
    "$kept_dir kept the installed directory after Remove"
  [ $left -eq 0 ] && [ $torn -eq 0 ] && [ $kept_dir -eq 0 ]
}

# The outside directory's names and contents, for comparing.
outside_state() {
  for f in "$work/outside"/* "$work/outside"/.[!.]*; do
    [ -e "$f" ] && printf '%s=%s\n' "${f##*/}" "$(cat "$f")"
  done
}

swaps() {
  prepare
  mkdir -p "$work/outside"
  for f in VALMOR.EXE VALMOR.HET VALMOR.SCR VALMOR.DTA VALMREAD.ME; do
    echo outside > "$work/outside/$f"
  done
  echo outside > "$work/outside/.VALMOR.DTA.new-abcdef"
  before=$(outside_state)
  reached=0 installs=0 removes=0
  i=0
  while [ $i -lt "$swaps" ]; do
    for job in install remove; do
      rm -rf "$work/c/VALM" "$work/c/VALM.real"
      [ $job = remove ] && installer_item F6
      [ -d "$work/c/VALM" ] || mkdir -p "$work/c/VALM"
      # The directory and a link outside, in turn, as fast as they go.
      (
        while :; do
          mv "$work/c/VALM" "$work/c/VALM.real" 2>/dev/null
          ln -s "$work/outside" "$work/c/VALM" 2>/dev/null
          rm -f "$work/c/VALM" 2>/dev/null
          mv "$work/c/VALM.real" "$work/c/VALM" 2>/dev/null
        done
      ) &
      swapper=$!
      start "$work/a"
      if [ $job = install ]; then
        keys F6
        settle
        keys Enter
        installs=$((installs + 1))
      else
        keys F7
        settle
        keys Enter
        removes=$((removes + 1))
      fi
      settle
      kill "$swapper"
      wait "$swapper" 2>/dev/null
      keys x
      settle
      keys Escape
      sleep 0.3
      if [ "$(outside_state)" != "$before" ]; then
        reached=$((reached + 1))
        echo "swap $i ($job) changed the outside directory: $(ls -A "$work/outside" | tr '\n' ' ')"
        rm -rf "$work/outside"/* "$work/outside"/.[!.]*
        for f in VALMOR.EXE VALMOR.HET VALMOR.SCR VALMOR.DTA VALMREAD.ME; do
          echo outside > "$work/outside/$f"
        done
        echo outside > "$work/outside/.VALMOR.DTA.new-abcdef"
      fi
    done
    i=$((i + 1))
  done
  echo "swaps: $installs installs and $removes Removes with C:\\VALM swapped for a link" \
    "outside the drive and back all the while: $reached reached outside"
  [ $reached -eq 0 ]
}

charts() {
  tool="$build/valm-project"
  mkdir -p "$work/charts"
  for kind in png svg; do
    "$tool" --plot "$work/new.$kind" || return 2
  done
  broken=0 lost=0 left=0
  i=0
  while [ $i -lt "$chart_kills" ]; do
    kind=png
    [ $((i % 2)) -eq 1 ] && kind=svg
    sig=KILL
    [ $((i % 4)) -ge 2 ] && sig=TERM
    echo "the old chart" > "$work/charts/chart.$kind"
    span=0.06
    [ $kind = svg ] && span=0.01
    delay=$(awk -v s="$i" -v span="$span" 'BEGIN { srand(s); printf "%.4f", rand() * span }')
    "$tool" --plot "$work/charts/chart.$kind" &
    pid=$!
    sleep "$delay"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ! cmp -s "$work/charts/chart.$kind" "$work/new.$kind"; then
      if [ "$(cat "$work/charts/chart.$kind" 2>/dev/null)" != "the old chart" ]; then
        broken=$((broken + 1))
        echo "kill $i ($sig after $delay s): chart.$kind is neither the old nor the new chart"
      fi
    fi
    [ -e "$work/charts/chart.$kind" ] || lost=$((lost + 1))
    extra=$(ls -A "$work/charts" | grep -v -x -e chart.png -e chart.svg)
    if [ -n "$extra" ]; then
      left=$((left + 1))
      echo "kill $i ($sig after $delay s) left: $extra"
      rm -f "$work/charts"/.[!.]*
    fi
    i=$((i + 1))
  done
  echo "charts: $chart_kills kills while a chart is written over an old one (PNG and SVG," \
    "half SIGKILL, half SIGTERM): $broken left a broken chart, $lost lost it, $left left a file"
  [ $broken -eq 0 ] && [ $lost -eq 0 ] && [ $left -eq 0 ]
}

# One terminal for the whole run; each start replaces what runs in it.
tmux -L "$socket" new-session -d -s bench -x 80 -y 25 "sleep 100000" || exit 2

status=0
case $what in
  memory) memory ;;
  kills) kills || status=1 ;;
  swaps) swaps || status=1 ;;
  charts) charts || status=1 ;;
  all)
    memory
    kills || status=1
    swaps || status=1
    charts || status=1
    ;;
  *)
    echo "usage: $0 [memory|kills|swaps|charts|all] [BUILD_DIR]" >&2
    exit 2
    ;;
esac
exit $status
