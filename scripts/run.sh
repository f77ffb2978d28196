#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it. The gem store is the desktop's sandbox
# store, selling the four packs at test prices (each purchase is confirmed in a TEST PURCHASE alert
# and charges nothing); set HARVORA_STORE_PRODUCTS (and HARVORA_PACKAGE_IDENTIFIER) to sell others.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target harvora
package="${HARVORA_PACKAGE_IDENTIFIER:-com.corvane.harvora}"
export HARVORA_PACKAGE_IDENTIFIER="$package"
export HARVORA_STORE_PRODUCTS="${HARVORA_STORE_PRODUCTS:-{\"$package.pack1\": \"\$0.99\", \"$package.pack2\": \"\$4.99\", \"$package.pack3\": \"\$9.99\", \"$package.pack4\": \"\$19.99\"\}}"
exec build/harvora "$@"
