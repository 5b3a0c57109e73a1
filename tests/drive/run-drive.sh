#!/usr/bin/env bash
# Runs one driver script: run-drive.sh INSTALL_DIR SCRIPT
set -euo pipefail
install=$1
script=$2
exec "$install/velunta-drive" --install "$install" "$script"
