#!/bin/bash
# package.sh BUILD_DIR CPACK: makes the Debian packages of an optimised build, checks them with lintian,
# unpacks them into a temporary root and runs what is there as a user would: the show recorded with the
# build's own frames and sound, the player reading a module, the manual pages and bash completion.
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=$2

for tool in lintian dpkg-deb dpkg-shlibdeps man file; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done
completion=/usr/share/bash-completion/bash_completion
[ -r $completion ] || { echo "skipped: bash-completion is not installed (scripts/deps.sh installs it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ulimit -f 2000000
fail() { echo "FAILED: $*"; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail cpack; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 3 ] || fail "expected 3 packages, got: ${debs[*]##*/}"
for deb in "${debs[@]}"; do
  echo "${deb##*/}: $(stat -c %s "$deb") bytes"
  dpkg-deb -f "$deb" Package Depends Recommends | sed 's/^/  /'
done

# No errors and no warnings; the packages carry an override, with its reason, for any they must keep.
lintian --fail-on error,warning --display-level '>=warning' "${debs[@]}" || fail "lintian"

root=$work/root
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
show=$root/usr/games/virdanix
data=$root/usr/share/virdanix
[ -x "$show" ] && [ -x "$root/usr/games/virdanix-video" ] && [ -x "$root/usr/bin/virdanix-play" ] || fail "programs missing"

# Run from a folder that holds one of the data files, so that the show says where it takes all three:
# the installed copy must find them beside itself, not in the build.
for keys in "N @3000 Esc" "Y 2 @3000 Esc"; do
  for who in installed built; do
    mkdir -p "$work/$who" && cp "$data/virdanix.002" "$work/$who/"
    program=$show
    [ $who = built ] && program=$build/apps/virdanix/virdanix
    (cd "$work/$who" && "$program" --record run --keys "$keys" >/dev/null 2>"$work/$who.err") ||
      { cat "$work/$who.err"; fail "$who virdanix --record --keys '$keys'"; }
  done
  grep -qF "so all three are taken from $data (" "$work/installed.err" || { cat "$work/installed.err"; fail "data not taken from $data"; }
  for file in frames.tsv console.txt audio.wav; do
    cmp "$work/installed/run/$file" "$work/built/run/$file" || fail "--keys '$keys': $file differs from the build's"
  done
  rm -rf "$work/installed" "$work/built"
done
echo "virdanix --record: the installed show writes the build's frames, console and sound"

# The show hands a video over to the virdanix-video installed beside it; --until stops it at once (3).
code=0
"$show" --video "$work/short.mkv" --keys N --until 30 --video-size 320x240 2>"$work/video.err" || code=$?
[ $code -eq 3 ] && [ -s "$work/short.mkv" ] || { cat "$work/video.err"; fail "virdanix --video: exit code $code"; }
echo "virdanix --video: made by the installed virdanix-video"

info=$("$root/usr/bin/virdanix-play" --info "$data/virdanix.003") || fail "virdanix-play --info"
grep -qE '^title +virdanix$' <<<"$info" || fail "virdanix-play --info: $info"

for page in man6/virdanix.6.gz man1/virdanix-play.1.gz; do
  rendered=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/$page" 2>"$work/man.err") || fail "man -l $page"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man -l $page warns"; }
  grep -q '^NAME' <<<"$rendered" && grep -q '^EXIT STATUS' <<<"$rendered" || fail "man -l $page: $rendered"
done
echo "man -l renders both pages"

# Completion as bash gives it at a prompt: the words so far, and the reply for the last one.
complete_words() {
  local command=$1
  shift
  (cd "$work/files" && PATH=$root/usr/games:$root/usr/bin:$PATH bash -c '
    source '"$completion"'
    source '"$root"'/usr/share/bash-completion/completions/'"$command"'
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    $(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/") "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' bash "$command" "$@")
}
mkdir -p "$work/files/folder"
touch "$work/files/"{song.mod,LOUD.MOD,notes.txt,show.mp4}
cp "$data/virdanix.003" "$work/files/"
check_completion() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}
check_completion "--video --video-lossless --video-size " virdanix --vid
check_completion "off " virdanix --vsync of
check_completion "folder show.mp4 " virdanix --video ""
check_completion "LOUD.MOD folder notes.txt show.mp4 song.mod virdanix.003 " virdanix-play ""
# After a flag, a module again: a flag takes no value to complete.
check_completion "LOUD.MOD folder notes.txt show.mp4 song.mod virdanix.003 " virdanix-play --shuffle ""
check_completion "1 " virdanix-play virdanix.003 --subsong ""
check_completion "intro tracker " virdanix-play --replay ""
check_completion "--quiet " virdanix-play --qu
echo "bash completion: the options, any file and sub-song numbers for virdanix-play"
