#!/usr/bin/env bash
# Installs everything, builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
(cd ui && npm ci --no-audit --no-fund)
cmake --preset release
cmake --build --preset release
exec ./build/release/src/tavik-desktop
