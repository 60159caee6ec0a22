#!/bin/sh
# Tests of the installation, the valm launcher and the Debian package.
#
#   install_test.sh CASE BUILD_DIR WORK_DIR
#
# Every case installs the build into its own prefix under WORK_DIR and runs
# the installed commands with a made-up HOME, from a directory that is not
# the program directory. Exit 77 means the case was skipped.
set -eu

case_name=$1
build=$2
work=$3
cmake=${CMAKE_COMMAND:-cmake}
cpack=${CPACK_COMMAND:-cpack}

files="VALMOR.EXE VALMOR.HET VALMOWN.HET VALMOR.SCR VALMOR.DTA VALMREAD.ME VALMOR.MSG"
# The Spanish edition's own files, in share/valm/es.
es_files="VALMOR.HET VALMOWN.HET VALMOR.SCR VALMREAD.ME VALMOR.MSG"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/elsewhere"
work=$(cd "$work" && pwd)
# Nothing of the real user's environment may leak into a case.
unset XDG_DATA_HOME VALM_DRIVES VALM_CURRENT_DRIVE VALM_PRINTER LC_MESSAGES
# A Spanish locale would choose the Spanish edition: the cases but one run
# the English, in a UTF-8 locale all the same.
case "${LC_ALL:-}${LANG:-}" in es*) LC_ALL=C.UTF-8 && export LC_ALL ;; esac
HOME=$work/home
export HOME
mkdir -p "$HOME"
program_dir=$HOME/.local/share/valm/program

install_into() {
  "$cmake" --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
    fail "cmake --install into $1: $(cat "$work/install.log")"
}

# Runs the launcher from another directory without a terminal; leaves its
# exit code in rc and what it said in $work/out and $work/err.
run_valm() {
  rc=0
  (cd "$work/elsewhere" && "$@" </dev/null >"$work/out" 2>"$work/err") || rc=$?
}

same_files() {  # dir_a dir_b: the distributed files are equal
  for f in $files; do
    cmp -s "$1/$f" "$2/$f" || fail "$2/$f differs from $1/$f"
  done
}

case $case_name in

layout)
  prefix=$work/prefix
  install_into "$prefix"
  for cmd in valm valm-project; do
    [ -x "$prefix/bin/$cmd" ] || fail "bin/$cmd is not installed as a command"
  done
  for f in $files; do
    [ -f "$prefix/share/valm/$f" ] || fail "share/valm/$f is not installed"
  done
  [ -x "$prefix/share/valm/VALMOR.EXE" ] || fail "share/valm/VALMOR.EXE is not executable"
  # The ready program directory of the build is what gets installed.
  same_files "$build/run" "$prefix/share/valm"
  for page in valm valm-project; do
    gz=$prefix/share/man/man1/$page.1.gz
    [ -f "$gz" ] || fail "the manual page $page.1 is not installed"
    # groff's warnings are faults of the page: every one fails the case.
    gzip -dc "$gz" | groff -man -Tutf8 -ww -z 2>"$work/groff.err" ||
      fail "groff cannot format $page.1"
    [ -s "$work/groff.err" ] && fail "$page.1: $(cat "$work/groff.err")"
    if command -v man >/dev/null 2>&1; then
      found=$(MANPATH=$prefix/share/man man -w "$page" 2>/dev/null) || found=
      [ "$found" = "$gz" ] || fail "man $page finds '$found', not $gz"
    fi
  done
  # The sections a reader of the page of valm looks for.
  text=$(gzip -dc "$prefix/share/man/man1/valm.1.gz" | groff -man -Tascii -P-cbou 2>/dev/null)
  for section in KEYS MOUSE FILES DRIVES PRINTER "EXIT STATUS"; do
    echo "$text" | grep -q "^$section" || fail "valm.1 has no section $section"
  done
  for var in VALM_DRIVES VALM_CURRENT_DRIVE VALM_PRINTER XDG_DATA_HOME; do
    echo "$text" | grep -q "$var" || fail "valm.1 does not tell of $var"
  done
  ;;

options)
  prefix=$work/prefix
  install_into "$prefix"
  run_valm "$prefix/bin/valm" --help
  [ $rc -eq 0 ] || fail "valm --help exits $rc"
  grep -q "usage: valm" "$work/out" || fail "valm --help prints no usage"
  grep -q "$program_dir" "$work/out" || fail "valm --help does not name $program_dir"
  run_valm "$prefix/bin/valm" --version
  [ $rc -eq 0 ] || fail "valm --version exits $rc"
  grep -qx "valm [0-9][0-9.]*" "$work/out" || fail "valm --version prints '$(cat "$work/out")'"
  for bad in --frobnicate -x VALMOR.DTA; do
    run_valm "$prefix/bin/valm" "$bad"
    [ $rc -eq 64 ] || fail "valm $bad exits $rc, not 64"
    grep -q "unknown argument '$bad'" "$work/err" || fail "valm $bad says '$(cat "$work/err")'"
  done
  # Answering questions never starts or prepares anything.
  [ ! -e "$HOME/.local" ] || fail "valm --help/--version/bad arguments made $HOME/.local"
  run_valm "$prefix/bin/valm-project" --help
  [ $rc -eq 0 ] || fail "valm-project --help exits $rc"
  ;;

first-start)
  prefix=$work/prefix
  install_into "$prefix"
  # Without a terminal the launcher still prepares the directory, and the
  # program, started there, says why it cannot go on.
  run_valm "$prefix/bin/valm"
  [ $rc -ne 0 ] || fail "valm without a terminal exits 0"
  grep -q "needs a terminal" "$work/err" || fail "valm without a terminal says '$(cat "$work/err")'"
  same_files "$prefix/share/valm" "$program_dir"
  [ -x "$program_dir/VALMOR.EXE" ] || fail "the user's VALMOR.EXE is not executable"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "valm wrote into the directory it was started from"
  for left in "$program_dir"/.valm-copy*; do
    [ -e "$left" ] && fail "a copy was left behind: $left"
  done

  # XDG_DATA_HOME moves the program directory; a relative one is ignored.
  XDG_DATA_HOME=$work/xdg run_valm "$prefix/bin/valm" --prepare-only
  [ $rc -eq 0 ] || fail "valm --prepare-only exits $rc: $(cat "$work/err")"
  [ "$(cat "$work/out")" = "$work/xdg/valm/program" ] ||
    fail "with XDG_DATA_HOME the program directory is '$(cat "$work/out")'"
  same_files "$prefix/share/valm" "$work/xdg/valm/program"
  XDG_DATA_HOME=relative/data run_valm "$prefix/bin/valm" --prepare-only
  [ "$(cat "$work/out")" = "$program_dir" ] ||
    fail "a relative XDG_DATA_HOME gives '$(cat "$work/out")'"
  [ ! -e "$work/elsewhere/relative" ] || fail "a relative XDG_DATA_HOME was used"

  # Starts at the same moment fill one fresh directory without a fault.
  XDG_DATA_HOME=$work/together
  export XDG_DATA_HOME
  pids=
  for n in 1 2 3 4 5 6; do
    "$prefix/bin/valm" --prepare-only >/dev/null 2>"$work/together.$n" &
    pids="$pids $!"
  done
  for pid in $pids; do
    wait "$pid" || fail "one of six starts at once failed: $(cat "$work"/together.*)"
  done
  unset XDG_DATA_HOME
  same_files "$prefix/share/valm" "$work/together/valm/program"

  # A program directory that cannot be made is a clear failure.
  XDG_DATA_HOME=$prefix/share/valm/VALMOR.DTA run_valm "$prefix/bin/valm"
  [ $rc -eq 125 ] || fail "an impossible program directory exits $rc, not 125"
  grep -q "cannot make the program directory" "$work/err" ||
    fail "an impossible program directory says '$(cat "$work/err")'"
  ;;

settings-kept)
  prefix=$work/prefix
  install_into "$prefix"
  run_valm "$prefix/bin/valm" --prepare-only
  [ $rc -eq 0 ] || fail "valm --prepare-only exits $rc: $(cat "$work/err")"
  # The user's settings, as the program would have saved them.
  printf 'the settings of this user' >"$work/settings"
  cp "$work/settings" "$program_dir/VALMOR.DTA"
  run_valm "$prefix/bin/valm"
  cmp -s "$work/settings" "$program_dir/VALMOR.DTA" || fail "a restart replaced the settings"

  # Reinstalling the same version keeps them too.
  install_into "$prefix"
  run_valm "$prefix/bin/valm"
  cmp -s "$work/settings" "$program_dir/VALMOR.DTA" || fail "a reinstall replaced the settings"

  # A newer version: new program files and new default settings. The
  # program, pictures, pages and read-me are refreshed, the settings kept.
  for f in $files; do
    printf 'newer' >>"$prefix/share/valm/$f"
  done
  run_valm "$prefix/bin/valm" --prepare-only
  for f in VALMOR.EXE VALMOR.HET VALMOWN.HET VALMOR.SCR VALMREAD.ME; do
    cmp -s "$prefix/share/valm/$f" "$program_dir/$f" || fail "$f was not refreshed"
  done
  [ -x "$program_dir/VALMOR.EXE" ] || fail "the refreshed VALMOR.EXE is not executable"
  cmp -s "$work/settings" "$program_dir/VALMOR.DTA" || fail "a newer version replaced the settings"

  # A damaged or lost copy of a program file comes back.
  printf 'damaged' >"$program_dir/VALMOR.HET"
  rm "$program_dir/VALMOR.SCR"
  chmod a-x "$program_dir/VALMOR.EXE"
  run_valm "$prefix/bin/valm" --prepare-only
  for f in VALMOR.EXE VALMOR.HET VALMOR.SCR; do
    cmp -s "$prefix/share/valm/$f" "$program_dir/$f" || fail "$f was not restored"
  done
  [ -x "$program_dir/VALMOR.EXE" ] || fail "VALMOR.EXE was not made executable again"

  # A directory the launcher may not write in: a clear failure, and the
  # user's files stay as they were. (Root may write anywhere.)
  if [ "$(id -u)" -ne 0 ]; then
    printf 'newer still' >>"$prefix/share/valm/VALMOR.HET"
    cp "$program_dir/VALMOR.HET" "$work/het-before"
    chmod a-w "$program_dir"
    run_valm "$prefix/bin/valm"
    chmod u+w "$program_dir"
    [ $rc -eq 125 ] || fail "a directory that cannot be written exits $rc, not 125"
    grep -q "cannot write in $program_dir" "$work/err" ||
      fail "a directory that cannot be written says '$(cat "$work/err")'"
    cmp -s "$work/het-before" "$program_dir/VALMOR.HET" || fail "VALMOR.HET was changed"
    cmp -s "$work/settings" "$program_dir/VALMOR.DTA" || fail "the settings were changed"
  fi

  # A copy a killed start left is cleared by the next start; one that is
  # not of the launcher's pattern stays.
  printf 'half a copy' >"$program_dir/.valm-copy-Ab12Cd"
  printf 'mine' >"$program_dir/.valm-copy-notes"
  run_valm "$prefix/bin/valm" --prepare-only
  [ ! -e "$program_dir/.valm-copy-Ab12Cd" ] || fail "a killed start's copy was left"
  [ -e "$program_dir/.valm-copy-notes" ] || fail "a file not of the copy pattern was removed"
  rm "$program_dir/.valm-copy-notes"

  # Settings the user deleted come back as the installed defaults.
  rm "$program_dir/VALMOR.DTA"
  run_valm "$prefix/bin/valm" --prepare-only
  cmp -s "$prefix/share/valm/VALMOR.DTA" "$program_dir/VALMOR.DTA" ||
    fail "deleted settings did not come back as the defaults"

  # The program finds its files without regard to case, and so does the
  # launcher: a lower-case settings file is the user's, not a missing one.
  rm "$program_dir/VALMOR.DTA"
  cp "$work/settings" "$program_dir/valmor.dta"
  run_valm "$prefix/bin/valm" --prepare-only
  [ ! -e "$program_dir/VALMOR.DTA" ] || fail "VALMOR.DTA was added beside valmor.dta"
  cmp -s "$work/settings" "$program_dir/valmor.dta" || fail "valmor.dta was changed"
  ;;

languages)
  prefix=$work/prefix
  install_into "$prefix"
  for f in $es_files; do
    cmp -s "$build/run-es/$f" "$prefix/share/valm/es/$f" || fail "share/valm/es/$f is not run-es/$f"
  done
  # Which program directory each choice prepares: the option, else the first
  # of LC_ALL, LC_MESSAGES and LANG that is set.
  # environment|arguments|directory
  while IFS='|' read -r environment arguments dir; do
    # shellcheck disable=SC2086
    run_valm env -u LC_ALL -u LC_MESSAGES -u LANG $environment "$prefix/bin/valm" $arguments --prepare-only
    [ $rc -eq 0 ] || fail "'$environment valm $arguments' exits $rc: $(cat "$work/err")"
    [ "$(cat "$work/out")" = "$HOME/.local/share/valm/$dir" ] ||
      fail "'$environment valm $arguments' prepares '$(cat "$work/out")', not $dir"
  done <<EOF_CASES
LANG=C.UTF-8||program
||program
LANG=es_MX.UTF-8||program-es
LANG=es||program-es
LANG=en_US.UTF-8|--language es|program-es
LANG=es_MX.UTF-8|--language en|program
LANG=es_MX.UTF-8|--language=en|program
LC_ALL=en_US.UTF-8 LANG=es_MX.UTF-8||program
LC_MESSAGES=es_ES.UTF-8 LANG=en_US.UTF-8||program-es
LC_ALL= LC_MESSAGES=es_AR.UTF-8||program-es
EOF_CASES
  es_dir=$HOME/.local/share/valm/program-es
  for f in $files; do
    cmp -s "$build/run-es/$f" "$es_dir/$f" || fail "program-es/$f is not run-es/$f"
  done
  # Each language keeps its own settings.
  printf 'english settings' >"$program_dir/VALMOR.DTA"
  run_valm "$prefix/bin/valm" --language es --prepare-only
  cmp -s "$prefix/share/valm/VALMOR.DTA" "$es_dir/VALMOR.DTA" ||
    fail "the Spanish settings are not the distributed ones"
  # valm's own messages in the language chosen; a language it lacks is refused.
  run_valm "$prefix/bin/valm" --language es --frobnicate
  [ $rc -eq 64 ] || fail "valm --language es --frobnicate exits $rc, not 64"
  grep -q "argumento desconocido" "$work/err" || fail "the Spanish refusal says '$(cat "$work/err")'"
  run_valm "$prefix/bin/valm" --language es --help
  grep -q "^uso: valm" "$work/out" || fail "valm --language es --help prints '$(head -1 "$work/out")'"
  grep -q "$es_dir" "$work/out" || fail "the Spanish help does not name $es_dir"
  for bad in "--language fr" "--language" "--language=" "--language=ES"; do
    # shellcheck disable=SC2086
    run_valm "$prefix/bin/valm" $bad --prepare-only
    [ $rc -eq 64 ] || fail "valm $bad exits $rc, not 64"
  done
  ;;

relocated)
  prefix=$work/prefix
  install_into "$prefix"
  # The whole prefix moved: the launcher uses the files beside it.
  mv "$prefix" "$work/moved"
  printf 'the read-me of the moved prefix\n' >"$work/moved/share/valm/VALMREAD.ME"
  run_valm "$work/moved/bin/valm" --prepare-only
  [ $rc -eq 0 ] || fail "the moved launcher exits $rc: $(cat "$work/err")"
  same_files "$work/moved/share/valm" "$program_dir"
  # valm-project of the moved prefix finds its distributed settings too.
  "$work/moved/bin/valm-project" >"$work/moved.csv" 2>"$work/err" ||
    fail "the moved valm-project fails: $(cat "$work/err")"
  [ "$(wc -l <"$work/moved.csv")" -eq 102 ] || fail "the moved valm-project printed no projection"
  # Reached through a symbolic link on the PATH, it still finds them.
  mkdir -p "$work/path"
  ln -s "$work/moved/bin/valm" "$work/path/valm"
  printf 'changed again\n' >"$work/moved/share/valm/VALMREAD.ME"
  PATH=$work/path:$PATH run_valm valm --prepare-only
  [ $rc -eq 0 ] || fail "valm through a link exits $rc: $(cat "$work/err")"
  cmp -s "$work/moved/share/valm/VALMREAD.ME" "$program_dir/VALMREAD.ME" ||
    fail "valm through a link did not use the files of its prefix"
  # Alone, with nothing installed beside it or at the configured place.
  mkdir -p "$work/alone/bin"
  cp "$work/moved/bin/valm" "$work/alone/bin/valm"
  configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")/share/valm
  if [ ! -e "$configured/VALMOR.EXE" ]; then
    run_valm "$work/alone/bin/valm"
    [ $rc -eq 125 ] || fail "a launcher without installed files exits $rc, not 125"
    grep -q "cannot find the installed program files" "$work/err" ||
      fail "a launcher without installed files says '$(cat "$work/err")'"
  fi
  ;;

terminal)
  # A real start in a terminal (tmux): from another directory the launcher
  # starts the program on its files; the title screen, the menu with its
  # notice, the reader, whose colour change the program saves, and Escape
  # out to an exit code of 0. The saved settings then outlive a restart
  # and a reinstall.
  command -v tmux >/dev/null 2>&1 || {
    echo "tmux is not installed"
    exit 77
  }
  prefix=$work/prefix
  install_into "$prefix"
  # Socket paths are short-lived and limited in length: keep it in /tmp.
  socket=${TMPDIR:-/tmp}/valm-install-tmux.$$
  tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
  trap 'tmux_ kill-server 2>/dev/null || true; rm -f "$socket"' EXIT
  tmux_ new-session -d -x 80 -y 25 -c "$work/elsewhere" \
    "env HOME='$HOME' TERM=xterm-256color '$prefix/bin/valm'; echo \$? >'$work/rc'; sleep 30"
  tmux_ set-option -g escape-time 0 >/dev/null 2>&1 || true
  screen_shows() {  # waits up to 10 s for a non-blank screen that changed from $1
    i=0
    while [ $i -lt 100 ]; do
      now=$(tmux_ capture-pane -p 2>/dev/null | tr -d ' \n') || now=
      if [ -n "$now" ] && [ "$now" != "$1" ]; then
        shown=$now
        return 0
      fi
      [ -s "$work/rc" ] && return 1
      sleep 0.1
      i=$((i + 1))
    done
    return 1
  }
  ended() {  # the program is no longer running: say what it left
    echo "exit code '$(cat "$work/rc" 2>/dev/null)', the screen:"
    tmux_ capture-pane -p 2>/dev/null
  }
  screen_shows "" || fail "the program showed nothing; $(ended)"
  [ -s "$work/rc" ] && fail "the program ended at once; $(ended)"
  title=$shown
  tmux_ send-keys Enter
  screen_shows "$title" || fail "a key on the title screen did not bring the menu; $(ended)"
  # Apart, so that no Escape is taken for the start of a key sequence.
  for key in Space F10 F1 F1 2 3 Enter Escape Escape Escape; do
    tmux_ send-keys "$key"
    sleep 0.15
  done
  i=0
  while [ ! -s "$work/rc" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "the program did not end with 0; $(ended)"
  for f in VALMOR.EXE VALMOR.HET VALMOWN.HET VALMOR.SCR VALMREAD.ME; do
    cmp -s "$prefix/share/valm/$f" "$program_dir/$f" || fail "$program_dir/$f is not the installed one"
  done
  reader_colour() { od -An -tu1 -j3646 -N1 "$1" | tr -d ' '; }
  [ "$(reader_colour "$prefix/share/valm/VALMOR.DTA")" != 23 ] ||
    fail "the distributed settings have reader colour 23 already: type another one"
  [ "$(reader_colour "$program_dir/VALMOR.DTA")" = 23 ] ||
    fail "the program did not save reader colour 23: $(reader_colour "$program_dir/VALMOR.DTA")"
  cp "$program_dir/VALMOR.DTA" "$work/saved"
  run_valm "$prefix/bin/valm"
  cmp -s "$work/saved" "$program_dir/VALMOR.DTA" || fail "a restart lost the saved settings"
  install_into "$prefix"
  run_valm "$prefix/bin/valm"
  cmp -s "$work/saved" "$program_dir/VALMOR.DTA" || fail "a reinstall lost the saved settings"
  ;;

package)
  command -v dpkg-deb >/dev/null 2>&1 || {
    echo "dpkg-deb is not installed"
    exit 77
  }
  "$cpack" -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB: $(cat "$work/cpack.log")"
  deb=$(ls "$work"/package/*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libtinfo6 libstdc++6 libpng16-16; do
    echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: '$depends'"
  done
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  prefix=$root$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
  for f in $files; do
    [ -f "$prefix/share/valm/$f" ] || fail "the package has no share/valm/$f"
  done
  for page in valm valm-project; do
    [ -f "$prefix/share/man/man1/$page.1.gz" ] || fail "the package has no manual page $page.1"
  done
  run_valm "$prefix/bin/valm-project" --help
  [ $rc -eq 0 ] || fail "valm-project --help from the package exits $rc: $(cat "$work/err")"
  grep -q "usage: valm-project" "$work/out" || fail "valm-project --help prints no usage"
  run_valm "$prefix/bin/valm-project" --settings "$prefix/share/valm/VALMOR.DTA"
  [ $rc -eq 0 ] || fail "valm-project from the package exits $rc: $(cat "$work/err")"
  [ "$(wc -l <"$work/out")" -eq 102 ] || fail "valm-project from the package printed no projection"
  # Its charts need no font on the machine: the PNG's glyphs are built in.
  run_valm "$prefix/bin/valm-project" --settings "$prefix/share/valm/VALMOR.DTA" \
    --plot "$work/chart.png" --series TotalNewCases
  [ $rc -eq 0 ] || fail "valm-project --plot from the package exits $rc: $(cat "$work/err")"
  [ "$(head -c 4 "$work/chart.png" | od -An -c | tr -d ' ')" = "211PNG" ] ||
    fail "valm-project --plot from the package wrote no PNG"
  run_valm "$prefix/bin/valm" --prepare-only
  [ $rc -eq 0 ] || fail "valm from the package exits $rc: $(cat "$work/err")"
  same_files "$prefix/share/valm" "$program_dir"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
