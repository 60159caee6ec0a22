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
#
# usage: bench/hardening.sh [memory|kills|all] [BUILD_DIR]
# Prints one summary line per measurement; exit status 1 when a kill left
# something behind.
set -u

what=${1:-all}
build=${2:-build}
run_dir=$(cd "$build/run" && pwd) || exit 2
kills=${KILLS:-100}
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
      start "$work/a"
      keys F7
      settle
      keys Enter
      settle
      keys x
      settle
      keys Escape
      sleep 0.3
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

# One terminal for the whole run; each start replaces what runs in it.
tmux -L "$socket" new-session -d -s bench -x 80 -y 25 "sleep 100000" || exit 2

status=0
case $what in
  memory) memory ;;
  kills) kills || status=1 ;;
  all)
    memory
    kills || status=1
    ;;
  *)
    echo "usage: $0 [memory|kills|all] [BUILD_DIR]" >&2
    exit 2
    ;;
esac
exit $status
