#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it.
#   scripts/run.sh [--online] [game options]
# The gem store is the desktop's sandbox store, selling the four packs at test prices (each purchase
# is confirmed in a TEST PURCHASE alert and charges nothing); set HARVORA_STORE_PRODUCTS (and
# HARVORA_PACKAGE_IDENTIFIER) to sell others.
# --online: plays against a local backend (scripts/backend.sh) kept in $HARVORA_BACKEND_DIR
# (default ~/.local/share/harvora-backend), started for this run and stopped when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."
online=0
if [ "${1:-}" = --online ]; then online=1; shift; fi
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target harvora
package="${HARVORA_PACKAGE_IDENTIFIER:-com.corvane.harvora}"
export HARVORA_PACKAGE_IDENTIFIER="$package"
export HARVORA_STORE_PRODUCTS="${HARVORA_STORE_PRODUCTS:-{\"$package.pack1\": \"\$0.99\", \"$package.pack2\": \"\$4.99\", \"$package.pack3\": \"\$9.99\", \"$package.pack4\": \"\$19.99\"\}}"
if [ "$online" = 0 ]; then exec build/harvora "$@"; fi
backend_dir=${HARVORA_BACKEND_DIR:-$HOME/.local/share/harvora-backend}
trap 'bash scripts/backend.sh stop "$backend_dir" >/dev/null' EXIT
bash scripts/backend.sh start "$backend_dir"
build/harvora --config "$backend_dir/config.json" "$@"
