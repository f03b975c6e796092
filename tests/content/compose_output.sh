#!/usr/bin/env bash
# virdanix-compose puts the module in place through a temporary file of its own: what already holds
# the name NAME.part (a link to another file, a user's own file) is left as it was.
#   compose_output.sh COMPOSE INSTRUMENTS SCORE
set -euo pipefail
compose=$1 instruments=$2 score=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo keep > precious.txt
echo mine > user.mod.part
ln -s precious.txt linked.mod.part
failures=0
for name in linked user; do
  "$compose" --instruments "$instruments" --score "$score" --out "$name.mod"
  [ -f "$name.mod" ] && [ ! -L "$name.mod" ] && [ "$(head -c 20 "$name.mod" | wc -c)" -eq 20 ] ||
    { echo "FAIL $name: no module in $name.mod"; failures=$((failures + 1)); }
done
[ "$(cat precious.txt)" = keep ] && [ -L linked.mod.part ] || { echo "FAIL: the link's file was written"; failures=$((failures + 1)); }
[ "$(cat user.mod.part)" = mine ] || { echo "FAIL: the user's user.mod.part was replaced"; failures=$((failures + 1)); }
[ -z "$(find . -name '*.part' ! -name user.mod.part ! -name linked.mod.part)" ] ||
  { echo "FAIL: a temporary file stayed: $(ls)"; failures=$((failures + 1)); }
cmp -s linked.mod user.mod || { echo "FAIL: the two runs made different modules"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "ok: both modules written, the link's file and the user's file untouched"
