#!/usr/bin/env bash
# Opens the program on the demo store. Called by ./run demo.
set -euo pipefail
root=$1; shift
exec "$root/build/src/app/tornbelle" "$@"
