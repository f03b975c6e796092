#!/bin/sh
# validate_metadata.sh DESKTOP METAINFO: the menu entry and the AppStream metadata pass their validators
# (without the network, which would fetch the screenshots).
set -eu
for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done
desktop-file-validate "$1"
appstreamcli validate --pedantic --no-net "$2"
