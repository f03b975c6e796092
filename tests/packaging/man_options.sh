#!/bin/sh
# man_options.sh PROGRAM PAGE: the OPTIONS section of the manual page PAGE (roff) describes exactly the
# options PROGRAM --help lists: none missing, none that the program no longer has.
set -eu
program=$1
page=$2

# CLI11 starts an option's line with two spaces and its names: "  -h,--help", "  --record DIR ...".
in_help=$("$program" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sort -u)
[ -n "$in_help" ] || { echo "$program --help lists no options"; exit 1; }

# The terms of the OPTIONS section, without font changes: lines that start with an option, as
# "-h, --help" or "--vsync on|off".
on_page=$(sed 's/\\f[BIRP]//g; s/\\-/-/g' "$page" | awk '/^\.SH /{on = ($2 == "OPTIONS"); next} on' |
  grep -oE '^-[-A-Za-z0-9]+(, -[-A-Za-z0-9]+)*' | sed 's/, /\n/g' | sort -u)

status=0
for option in $in_help; do
  printf '%s\n' "$on_page" | grep -qxF -- "$option" || { echo "$page: $program --help lists $option, OPTIONS does not"; status=1; }
done
for option in $on_page; do
  printf '%s\n' "$in_help" | grep -qxF -- "$option" || { echo "$page: OPTIONS describes $option, $program --help does not list it"; status=1; }
done
[ $status -ne 0 ] || echo "$page: OPTIONS describes the $(printf '%s\n' "$in_help" | wc -l) options of $program --help"
exit $status
