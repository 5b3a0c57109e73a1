#!/usr/bin/env bash
# help-lists-steps.sh INSTALL_DIR SCRIPTS_DIR
# `velunta-drive --help` succeeds and has a usage line for every step the behaviour scripts use.
set -euo pipefail
help=$("$1/velunta-drive" --help)
status=0
for step in $(grep -hv '^[[:space:]]*#' "$2"/*.drive | awk 'NF { print $1 }' | sort -u); do
  grep -q "^  $step\( \|\$\)" <<<"$help" || { echo "velunta-drive --help does not list $step"; status=1; }
done
exit $status
